// The end of the command: the summary row and the update line of both bulletin files, and
// the operator's last word on the console.
#include "bulletin/summary.hpp"
#include "bulletin/bulletin_command.hpp"
#include "console/clock.hpp"
#include "console/colours.hpp"
#include "text/cp437.hpp"
#include "text/layout.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kWarning =
    " Unrecognized or disabled speeds found among the data. Please tell SysOp! ";
constexpr long kPlainCentre = 41;
constexpr long kColourCentre = 50;
constexpr long kPlainFrameEnd = 79;
constexpr long kColourFrameEnd = 88;

// Ahead of the summary text in both rows.
const std::string& row_start() {
  static const std::string start = std::string(" ") + std::string(kLeftHalf);
  return start;
}

// True when a text of `length` characters, written from `column` on after a tab_to(`start`),
// is followed by a tab_to(`end`) without a line break at either.
bool fits_between(std::int64_t column, long start, std::size_t length, long end) {
  const layout::TabStep to_start = layout::tab_step(column, start, layout::kFileWidth);
  if (to_start.line_end) return false;
  column += to_start.blanks + static_cast<std::int64_t>(length);
  return !layout::tab_step(column, end, layout::kFileWidth).line_end;
}

}  // namespace

long summary_column(long centre, std::size_t length) {
  return static_cast<long>(
      round_half_even(static_cast<double>(centre) - static_cast<double>(length) / 2.0));
}

std::string summary_text(float item_total, std::string_view board_name, std::string_view top_key) {
  return "There is" + number_text(item_total) + " logons on " + std::string(board_name) +
         " - Most used speed: " + std::string(top_key) + "bps";
}

bool summary_row_fits(std::size_t length, std::string_view text_colour) {
  const std::int64_t plain = 1 + layout::file_columns(row_start());
  const std::int64_t colour =
      plain + layout::file_columns(kCsi) + layout::file_columns(text_colour);
  return fits_between(plain, summary_column(kPlainCentre, length), length, kPlainFrameEnd) &&
         fits_between(colour, summary_column(kColourCentre, length), length, kColourFrameEnd);
}

void BulletinCommand::write_summary() {
  std::string summary = summary_text(tally_.item_total, config_.board_name, tally_.top_key);
  if (tally_.counted_sum < tally_.item_total) summary = kWarning;
  const std::string right_edge(kRightHalf);

  plain_.text(row_start());
  plain_.tab_to(summary_column(kPlainCentre, summary.size()));
  plain_.text(summary);
  plain_.tab_to(kPlainFrameEnd);
  plain_.text(right_edge);
  plain_.line_end();

  colour_.text(row_start());
  colour_.text(pieces_.csi);
  colour_.text(config_.text_colour);
  colour_.tab_to(summary_column(kColourCentre, summary.size()));
  colour_.text(summary);
  colour_.tab_to(kColourFrameEnd);
  colour_.text(pieces_.reset_sequence);
  colour_.text(right_edge);
  colour_.line_end();

  const std::string rule = " " + repeated(kUpperHalf, 47);
  const std::string tail = " " + repeated(kUpperHalf, 2);
  plain_.text(rule);
  plain_.text(" Updated: ");
  plain_.text(run_.date_string);
  plain_.text(" - ");
  plain_.text(clock_hours_minutes(run_.clock.now()));
  plain_.text(tail);
  plain_.line_end();

  colour_.text(rule);
  colour_.text(pieces_.csi);
  colour_.text("1m Updated: ");
  colour_.text(run_.date_string);
  colour_.text(" - ");
  colour_.text(clock_hours_minutes(run_.clock.now()));
  colour_.text(pieces_.csi);
  colour_.text("0m" + tail);
  colour_.line_end();

  // Closed here rather than at the end of the program, so that a write that fails only
  // when the last output goes to the disk is known before the operator is told. The new
  // bulletins take the places of the old ones only when both are whole and the speed data
  // was read to its end: a caller reads the old bulletin or the new one, never a part of
  // one, and a bulletin that is not ready leaves the old one as it was.
  plain_.close();
  colour_.close();
  speed_data_.close();
  if (!speed_data_unreadable_ && !plain_.had_failure() && !colour_.had_failure()) {
    plain_.put_in_place();
    colour_.put_in_place();
  }
  show_outcome();
}

// The bulletin is ready only when the speed data was read and both files were written
// whole; otherwise the operator is told what failed.
void BulletinCommand::show_outcome() {
  Console& console = run_.console;
  console.set_colour(kWhite, kBlue);
  console.line_end();
  console.line_end();
  const bool ready = !speed_data_unreadable_ && !plain_.had_failure() && !colour_.had_failure();
  if (ready) {
    console.text(" Your new bulletin is now ready for use..... ");
    console.line_end();
    console.set_colour(kGrey, kBlack);
    return;
  }
  // Each failure told on the console is told on standard error too.
  const auto tell = [&](const std::string& line, const InFile* in, const OutFile* out) {
    console.text(line);
    console.line_end();
    const std::string& failure = in != nullptr ? in->failure() : out->failure();
    run_.tell_failure(failure.empty() ? line.substr(1) : failure);
  };
  if (speed_data_unreadable_) {
    tell(std::string(" I could not read all of the ") + kSpeedDataFile + " file. ", &speed_data_,
         nullptr);
  }
  if (plain_.had_failure()) {
    tell(
        " I could not write the bulletin file " + shown_name(config_.bulletin_file, config_) + ". ",
        nullptr, &plain_);
  }
  if (colour_.had_failure()) {
    tell(" I could not write the bulletin file " +
             shown_name(config_.colour_bulletin_file, config_) + ". ",
         nullptr, &colour_);
  }
  console.text(" Your new bulletin is not ready for use. ");
  console.line_end();
  console.set_colour(kGrey, kBlack);
}

}  // namespace qlx
