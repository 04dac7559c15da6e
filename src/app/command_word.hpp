// The command word of a run, taken from its command line.
#pragma once

#include <string>
#include <string_view>

namespace qlx {

// The command line from its first non-blank character to its end, letters in capitals.
// Blanks at its end stay, so "GET " is not the command word "GET".
std::string command_word(std::string_view command_line);

}  // namespace qlx
