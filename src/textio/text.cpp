/*
 * Searches and reshapes byte strings without regard to locale, returning new strings or positions;
 * command_word relies on upper_case for its capitals.
 */
#include "textio/text.hpp"

namespace qlx {

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::size_t find_text(std::string_view text, std::string_view part) {
  const std::size_t at = text.find(part);
  // Shifting by one frees 0 to mean "not found"; an empty `part` is found at 1.
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string command_word(std::string_view command_line) {
  const std::size_t first = command_line.find_first_not_of(' ');
  // An empty line and one of blanks alone both give an empty word.
  if (first == std::string_view::npos) return {};
  return upper_case(command_line.substr(first));
}

std::string repeated(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

}  // namespace qlx
