// The screens that start-up shows itself: the syntax screen, the help and the version.
#pragma once

#include "run/run_context.hpp"

namespace qlx {

// The syntax, the version and the four commands.
void show_syntax_screen(RunContext& run);
// The syntax screen, then the options, the files and the environment of the program.
void show_help(RunContext& run);
// The version line and the licence.
void show_version(RunContext& run);

}  // namespace qlx
