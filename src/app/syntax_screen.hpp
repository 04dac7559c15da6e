// The screens that start-up shows itself: the syntax screen, the help and the version.
#pragma once

#include <string_view>

#include "run/run_context.hpp"

namespace qlx {

// The syntax, the version and the four commands.
void show_syntax_screen(RunContext& run);
// The syntax screen, then the options, the files and the environment of the program.
void show_help(RunContext& run);
// The version line and the licence.
void show_version(RunContext& run);

// Writes `text` word by word from the cursor on, each word on the line where it fits whole,
// each line after the first `indent` blanks in; then a line end.
void flowed_text(Console& console, std::string_view text, int indent);

}  // namespace qlx
