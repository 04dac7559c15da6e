// The numbered lines of the check command: their prefixes, and the value behind one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// Appends "Line ", the counter as pattern_text lays it out with "######" (see
// append_field), and " - ".
void append_line_prefix(std::string& line, std::uint64_t counter);

// The prefixes of the numbered lines one after the other, the first for counter 1.
class LinePrefixes {
 public:
  // The prefix of the next line, valid until the next call.
  std::string_view next();

 private:
  std::uint64_t counter_ = 0;
  std::string text_;             // the last prefix, counted up in place
  std::size_t first_digit_ = 0;  // where its digits begin
};

// The most digits of a line number: those of the largest counter.
inline constexpr std::size_t kLongestLineNumber = 20;
// The longest prefix of a numbered line: "Line %", the digits, " - ".
inline constexpr std::size_t kLongestLinePrefix = 6 + kLongestLineNumber + 3;

// What a removal pass compares with its key. Without line numbers the whole item; with
// them the item's text after its prefix, from character 15 on, or after a wider prefix
// ("Line %" and seven to kLongestLineNumber digits, then " - ") from its end on; empty
// when the item is not longer than the prefix. So an item that equals a key is never
// longer than the key and kLongestLinePrefix.
std::string_view item_value(std::string_view item, bool line_numbers);

}  // namespace qlx
