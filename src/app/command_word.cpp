/*
 * Drops leading blanks, but not tabs, and capitalises the rest; only blanks give an empty word.
 */
#include "app/command_word.hpp"

#include "text/text.hpp"

namespace qlx {

std::string command_word(std::string_view command_line) {
  const std::size_t first = command_line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return upper_case(command_line.substr(first));
}

}  // namespace qlx
