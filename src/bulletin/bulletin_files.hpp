// The rows of both bulletin files: the pieces built once, and the figures of a class row.
#pragma once

#include <string>
#include <string_view>

namespace qlx {

// The control sequence introducer that begins every colour of the colour bulletin.
inline constexpr std::string_view kCsi = "\x1b[";

// True when the title row of both bulletins holds board_name and since_text ahead of the
// version_string, which ends the row, without a break.
bool title_row_fits(std::string_view board_name, std::string_view since_text,
                    std::string_view version_string);

// The pieces of both bulletin files that are built once.
struct BulletinPieces {
  std::string top_rule;
  std::string bottom_rule;
  std::string csi;
  std::string reset_sequence;
  std::string double_rule;
  std::string header_colour;
};

// What a class row shows besides the key.
struct RowFigures {
  std::string count_text;  // number_text of the count: a blank, then the digits
  float percentage = 0.0f;
  int bar_length = 0;           // one full block per 2 percent
  std::string_view half_glyph;  // nothing, a left half block or a full block
};

RowFigures row_figures(float class_count, float item_total);

}  // namespace qlx
