// The head of the command, the console title and the rows of both bulletin files.
#include <cmath>
#include <initializer_list>

#include "bulletin/bulletin_command.hpp"
#include "console/title_box.hpp"
#include "files/dos_names.hpp"
#include "platform/platform.hpp"
#include "text/cp437.hpp"
#include "text/layout.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

constexpr long kVersionEnd = 78;  // the title's version_string ends before this column
// The colour bulletin's tab_to targets are the plain ones shifted by fixed offsets, for the
// columns that the escapes ahead of the text count in the file (every character but ESC
// counts one). "[1;44m" in the title line counts 6. In a class row the offset is 9, what
// "[", speed_colour, ";" and back_colour count when speed_colour and back_colour are 7
// characters together ("1;32" and "44m"); other colours shift the row's text on a caller's
// screen by the difference, as the board's bulletins always have.
constexpr long kColourTitleShift = 6;
constexpr long kColourRowShift = 9;
constexpr long kPlainKeyEnd = 10;        // the key ends before this column
constexpr long kPlainCountEnd = 18;      // the count text ends before this column
constexpr long kPlainPercentStart = 19;  // the percentage begins here
constexpr long kFrameEnd = 79;           // the closing half block
// The title row: box_edge(), then in the colour bulletin its colour, then the texts.
constexpr std::string_view kTitleColour = "1;44m";
constexpr std::string_view kSpeedsAt = " Speeds at ";
constexpr std::string_view kSince = " since: ";

// Writes each piece as an output item of its own, without a line end.
void put(OutFile& file, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) file.text(piece);
}

const std::string& left_edge() {
  static const std::string edge = std::string(" ") + std::string(kLeftHalf);
  return edge;
}

const std::string& box_edge() {
  static const std::string edge = std::string(" ") + std::string(kFullBlock);
  return edge;
}

}  // namespace

bool title_row_fits(std::string_view board_name, std::string_view since_text,
                    std::string_view version_string) {
  const std::int64_t plain = 1 + layout::file_columns(box_edge()) +
                             layout::file_columns(kSpeedsAt) + layout::file_columns(board_name) +
                             layout::file_columns(kSince) + layout::file_columns(since_text);
  const std::int64_t colour =
      plain + layout::file_columns(kCsi) + layout::file_columns(kTitleColour);
  const long version_length = static_cast<long>(version_string.size());
  return !layout::tab_step(plain, kVersionEnd - version_length, layout::kFileWidth).line_end &&
         !layout::tab_step(colour, kVersionEnd + kColourTitleShift - version_length,
                           layout::kFileWidth)
              .line_end;
}

RowFigures row_figures(float class_count, float item_total) {
  RowFigures figures;
  figures.count_text = number_text(class_count);
  if (item_total > 0.0f) figures.percentage = 100.0f * class_count / item_total;
  figures.bar_length = static_cast<int>(std::trunc(figures.percentage / 2.0f));
  const float remainder = figures.percentage - 2.0f * static_cast<float>(figures.bar_length);
  if (remainder > 1.5f) {
    figures.half_glyph = kFullBlock;
  } else if (remainder >= 0.5f) {
    figures.half_glyph = kLeftHalf;
  }
  return figures;
}

BulletinCommand::BulletinCommand(RunContext& run, const Configuration& config, BulletinFiles files)
    : run_(run),
      config_(config),
      files_(std::move(files)),
      speed_data_(run.files, &key_emptier_),
      plain_(run.files, &key_emptier_),
      colour_(run.files, &key_emptier_) {}

void BulletinCommand::write_bulletin_head() {
  speed_data_.open(kSpeedDataFile);
  speed_data_unreadable_ =
      !speed_data_.is_open() && run_.files.exists(kSpeedDataFile).value_or(true);
  // Each is written whole under a name of its own first; the console names them as
  // configured.
  plain_.open_replacing(files_.plain);
  colour_.open_replacing(files_.colour);

  pieces_.top_rule = repeated(kUpperHalf, 76);
  pieces_.bottom_rule = repeated(kLowerHalf, 76);
  pieces_.csi = kCsi;
  pieces_.reset_sequence = pieces_.csi + "0m";
  pieces_.double_rule = repeated(kDoubleBar, 15);
  pieces_.header_colour =
      pieces_.csi + config_.text_colour.substr(0, 4) + ";" + config_.back_colour;

  run_.console.clear_screen();
  show_console_title();

  const BulletinPieces& p = pieces_;
  const long version_length = static_cast<long>(run_.version_string.size());
  put(colour_, {p.csi, "2J"});
  colour_.line_end();

  put(plain_, {box_edge(), p.top_rule, kFullBlock});
  plain_.line_end();
  put(colour_, {box_edge(), p.csi, "44m", p.top_rule, kFullBlock, p.reset_sequence});
  colour_.line_end();

  put(plain_, {box_edge(), kSpeedsAt, config_.board_name, kSince, config_.since_text});
  plain_.tab_to(kVersionEnd - version_length);
  put(plain_, {run_.version_string, " ", kFullBlock});
  plain_.line_end();
  put(colour_,
      {box_edge(), p.csi, kTitleColour, kSpeedsAt, config_.board_name, kSince, config_.since_text});
  colour_.tab_to(kVersionEnd + kColourTitleShift - version_length);
  put(colour_, {p.csi, "0;44m", run_.version_string, " ", kFullBlock, p.reset_sequence});
  colour_.line_end();

  put(plain_, {box_edge(), p.bottom_rule, kFullBlock});
  plain_.line_end();
  put(colour_, {box_edge(), p.csi, "44m", p.bottom_rule, kFullBlock, p.reset_sequence});
  colour_.line_end();

  write_empty_row();

  plain_.text(left_edge());
  plain_.spaces(4);
  plain_.text("Bps");
  plain_.spaces(3);
  plain_.text("Logons");
  plain_.spaces(3);
  plain_.text("%");
  plain_.spaces(4);
  put(plain_, {p.double_rule, " [ GRAPHICAL VIEW ] ", p.double_rule});
  plain_.spaces(2);
  plain_.text(kRightHalf);
  plain_.line_end();

  put(colour_, {left_edge(), p.header_colour});
  colour_.spaces(4);
  colour_.text("Bps");
  colour_.spaces(3);
  colour_.text("Logons");
  colour_.spaces(3);
  colour_.text("%");
  colour_.spaces(4);
  put(colour_, {p.csi, config_.text_colour, p.double_rule, " [ GRAPHICAL VIEW ] ", p.double_rule,
                p.csi, config_.back_colour});
  colour_.spaces(2);
  put(colour_, {p.reset_sequence, kRightHalf});
  colour_.line_end();
}

void BulletinCommand::show_console_title() {
  show_title_box(run_.console, "Making a new fresh bulletin.", 20, run_.date_string,
                 run_.version_string);
}

void BulletinCommand::write_empty_row() {
  plain_.text(left_edge());
  plain_.spaces(76);
  plain_.text(kRightHalf);
  plain_.line_end();

  put(colour_, {left_edge(), pieces_.csi, config_.back_colour});
  colour_.spaces(76);
  put(colour_, {pieces_.reset_sequence, kRightHalf});
  colour_.line_end();
}

// The key's length is taken where it is used: a failing write within the row empties the
// key, and the rest of the row is written with the empty key.
void BulletinCommand::write_class_row() {
  const std::string row_colour = pieces_.csi + tally_.class_colour + ";" + config_.back_colour;
  const RowFigures figures = row_figures(tally_.class_count, tally_.item_total);
  const std::string percentage = pattern_text("###.##", figures.percentage);
  const std::string bar = repeated(kFullBlock, figures.bar_length);
  const long count_length = static_cast<long>(figures.count_text.size());
  const std::string& key = tally_.class_key;
  const auto key_length = [&key] { return static_cast<long>(key.size()); };
  if (key.empty()) return;

  plain_.text(left_edge());
  plain_.tab_to(kPlainKeyEnd - key_length());
  plain_.text(key);
  plain_.tab_to(kPlainCountEnd - count_length);
  plain_.number(tally_.class_count);
  plain_.tab_to(kPlainPercentStart);
  put(plain_, {percentage, "  ", bar, figures.half_glyph});
  plain_.tab_to(kFrameEnd);
  plain_.text(kRightHalf);
  plain_.line_end();

  put(colour_, {left_edge(), row_colour});
  colour_.tab_to(kPlainKeyEnd + kColourRowShift - key_length());
  colour_.text(key);
  colour_.tab_to(kPlainCountEnd + kColourRowShift - count_length);
  colour_.number(tally_.class_count);
  colour_.tab_to(kPlainPercentStart + kColourRowShift);
  put(colour_, {percentage, "  ", bar, figures.half_glyph});
  colour_.tab_to(kFrameEnd + kColourRowShift);
  put(colour_, {pieces_.reset_sequence, kRightHalf});
  colour_.line_end();
}

}  // namespace qlx
