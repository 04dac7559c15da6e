/*
 * Lays out the number in front of a line and finds the text behind it again, so the widths that
 * one function writes must match those the other skips.
 */
#include "check/check_files.hpp"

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

std::string_view item_value(std::string_view item, bool line_numbers) {
  if (!line_numbers) return item;
  std::size_t prefix = kPrefixLength;
  if (item.starts_with(kWidePrefix)) {
    std::size_t end = kWidePrefix.size();
    while (end < item.size() && item[end] >= '0' && item[end] <= '9') ++end;
    // Six digits or fewer do not make a wide prefix. For "Line %1234567 - X", end is 13 and the
    // text starts at 16.
    if (end - kWidePrefix.size() > kPlaces) prefix = end + 3;
  }
  return item.size() > prefix ? item.substr(prefix) : std::string_view();
}

}  // namespace qlx
