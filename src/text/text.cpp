/*
 * Small helpers on byte strings, plus a backward search for the last line end in a range of a file
 * that is read through a callback. Letter case is changed for a to z alone, whatever the locale.
 */
#include "text/text.hpp"

#include <algorithm>

namespace qlx {

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Outcome<std::uintmax_t> end_of_whole_lines(const BytesAt& read, std::uintmax_t from,
                                           std::uintmax_t to) {
  constexpr std::size_t kBlock = 4096;
  for (std::uintmax_t block_end = to; block_end > from;) {
    // The block nearest `from` may be shorter: for 0 to 5000 the reads cover 904 to 5000, then 0
    // to 904.
    const std::uintmax_t start = block_end - std::min<std::uintmax_t>(block_end - from, kBlock);
    const auto count = static_cast<std::size_t>(block_end - start);
    const Outcome<std::string> block = read(start, count);
    if (!block) return Failure{block.reason()};
    // A short block would put the line end found in it at a wrong offset.
    if (block->size() != count) return Failure{"it became shorter while it was read"};
    const std::size_t line_end = block->find_last_of("\r\n");
    if (line_end != std::string::npos) return start + line_end + 1;
    block_end = start;
  }
  return from;
}

bool same_but_letter_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upper_case(a) == upper_case(b);
}

std::string repeated(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

}  // namespace qlx
