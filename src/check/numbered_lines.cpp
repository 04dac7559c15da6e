/*
 * Puts a counter between fixed texts to number a line, and cuts that prefix off again to get at
 * the item behind it. Both directions share the same three constants, so they must change
 * together.
 */
#include "check/numbered_lines.hpp"

#include <charconv>

#include "text/number_text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kLine = "Line ";
constexpr std::string_view kDash = " - ";
constexpr std::size_t kPlaces = 6;  // of "######"

}  // namespace

void append_line_prefix(std::string& line, std::uint64_t counter) {
  char digits[kLongestLineNumber];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, counter);
  line += kLine;
  append_field(line, std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)), kPlaces);
  line += kDash;
}

std::string_view LinePrefixes::next() {
  ++counter_;
  // The digits count up in place until the number needs one more of them.
  if (!text_.empty()) {
    // For 129 the 9 turns to 0 and the 2 to 3, giving 130; for 999 no digit is left to raise, and
    // the zeroed text is rebuilt from counter_.
    std::size_t place = text_.size() - kDash.size();  // behind the last digit
    while (place > first_digit_ && text_[place - 1] == '9') text_[--place] = '0';
    if (place > first_digit_) {
      ++text_[place - 1];
      return text_;
    }
  }
  text_.clear();
  append_line_prefix(text_, counter_);
  first_digit_ = text_.find_first_of("0123456789");
  return text_;
}

std::string_view item_value(std::string_view item, bool line_numbers) {
  if (!line_numbers) return item;
  // 5 + 6 + 3 = 14 characters, cut even from an item that does not start with kLine.
  std::size_t prefix = kLine.size() + kPlaces + kDash.size();
  if (item.starts_with(kLine)) {
    prefix = kLine.size() + field_length(item.substr(kLine.size()), kPlaces, kLongestLineNumber) +
             kDash.size();
  }
  return item.size() > prefix ? item.substr(prefix) : std::string_view();
}

}  // namespace qlx
