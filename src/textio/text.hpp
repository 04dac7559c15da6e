// Texts are byte strings; codes above 127 are code page 437 characters.
#pragma once

#include <string>
#include <string_view>

namespace qlx {

// Letters a to z become A to Z; every other byte stays as it is.
std::string upper_case(std::string_view text);

// Position (from 1) of the first occurrence of `part` in `text`, 0 when there is none.
std::size_t find_text(std::string_view text, std::string_view part);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A log slot or a speed key switched off by the operator: its first character is "-".
inline bool is_switched_off(std::string_view item) {
  return !item.empty() && item.front() == '-';
}

// The command line from its first non-blank character to its end, letters in capitals.
// Blanks at its end stay, so "GET " is not the command word "GET".
std::string command_word(std::string_view command_line);

std::string repeated(std::string_view piece, int times);

}  // namespace qlx
