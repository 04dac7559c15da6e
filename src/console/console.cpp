/*
 * Lays out text on lines of 80 columns and passes the finished pieces to a sink. Items, blanks and
 * echoed typing all end in put, which moves the column forward and wraps; line_end and
 * clear_screen set it back to 1. Colours and the bell go to the sink without touching the column.
 */
#include "console/console.hpp"

#include <algorithm>

#include "text/layout.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

constexpr int kLastZoneStart = 57;

}  // namespace

void Console::put(std::string_view characters) {
  while (!characters.empty()) {
    // The wrap waits for the next character, so a line of exactly 80 characters followed by
    // line_end gives one line break, not two.
    if (column_ > kWidth) {
      sink_.line_break();
      column_ = 1;
    }
    const std::size_t room = static_cast<std::size_t>(kWidth + 1 - column_);
    const std::string_view piece = characters.substr(0, room);
    sink_.put(piece);
    column_ += static_cast<int>(piece.size());
    characters.remove_prefix(piece.size());
  }
}

void Console::blanks(long count) {
  static constexpr std::string_view kBlanks =
      "                                                                                ";
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<long>(count, kWidth));
    put(kBlanks.substr(0, piece));
    count -= static_cast<long>(piece);
  }
}

void Console::text(std::string_view item) {
  if (column_ != 1 && item.size() > static_cast<std::size_t>(kWidth + 1 - column_)) line_end();
  put(item);
}

void Console::number(float value) {
  text(number_text(value) + " ");
}

void Console::line_end() {
  sink_.line_break();
  column_ = 1;
}

void Console::zone() {
  const std::int64_t step = layout::zone_blanks(column_);
  // From column 50 the next zone start is 57, so 7 blanks follow; from column 57 it would be 71,
  // so the line ends.
  if (column_ + step <= kLastZoneStart) {
    blanks(static_cast<long>(step));
  } else {
    line_end();
  }
}

void Console::tab_to(long column) {
  const layout::TabStep step = layout::tab_step(column_, column, kWidth);
  if (step.line_end) line_end();
  blanks(static_cast<long>(step.blanks));
}

void Console::spaces(long count) {
  // Full widths drop out: 85 gives 5 blanks, 80 gives none.
  if (count > 0) blanks(count % kWidth);
}

void Console::set_colour(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
  sink_.colours(foreground, background);
}

void Console::clear_screen() {
  sink_.clear_screen();
  column_ = 1;
}

void Console::beep() {
  sink_.bell();
}

void Console::echo(std::string_view typed) {
  put(typed);
}

}  // namespace qlx
