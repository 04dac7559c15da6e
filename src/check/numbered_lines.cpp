#include "check/numbered_lines.hpp"

#include <charconv>

namespace qlx {
namespace {

constexpr std::size_t kPrefixLength = 14;  // "Line ", six places, " - "
constexpr std::size_t kPlaces = 6;
constexpr std::string_view kWidePrefix = "Line %";

}  // namespace

void append_line_prefix(std::string& line, std::uint64_t counter) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, counter);
  const auto count = static_cast<std::size_t>(end.ptr - digits);
  line += "Line ";
  if (count <= kPlaces) {
    line.append(kPlaces - count, ' ');
  } else {
    line += '%';
  }
  line.append(digits, count);
  line += " - ";
}

std::string_view LinePrefixes::next() {
  constexpr std::size_t kFirstPlace = 5;  // behind "Line "
  ++counter_;
  std::size_t place = last_digit_;
  while (place >= kFirstPlace && text_[place] == '9') text_[place--] = '0';
  if (place >= kFirstPlace && text_[place] != '%') {
    text_[place] = text_[place] == ' ' ? '1' : static_cast<char>(text_[place] + 1);
  } else {
    // One place more than the field has: formed anew.
    text_.clear();
    append_line_prefix(text_, counter_);
    last_digit_ = text_.size() - 4;
  }
  return text_;
}

std::string_view item_value(std::string_view item, bool line_numbers) {
  if (!line_numbers) return item;
  std::size_t prefix = kPrefixLength;
  if (item.starts_with(kWidePrefix)) {
    std::size_t end = kWidePrefix.size();
    while (end < item.size() && item[end] >= '0' && item[end] <= '9') ++end;
    const std::size_t digits = end - kWidePrefix.size();
    if (digits > kPlaces && digits <= kLongestLineNumber) prefix = end + 3;
  }
  return item.size() > prefix ? item.substr(prefix) : std::string_view();
}

}  // namespace qlx
