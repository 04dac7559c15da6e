/*
 * Draws the title box through the console, a frame line above and below the title line, setting
 * the colours before each stretch of text.
 */
#include "console/title_box.hpp"

#include <string>

#include "console/colours.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

// " ", then the frame line: a block, 76 of `glyph`, a block.
void frame_line(Console& console, std::string_view glyph) {
  console.text(" ");
  console.set_colour(kGrey, kBlue);
  console.text(kFullBlock);
  console.text(repeated(glyph, 76));
  console.text(kFullBlock);
  console.line_end();
}

}  // namespace

void show_title_box(Console& console, std::string_view title, long gap, std::string_view date,
                    std::string_view version) {
  frame_line(console, kUpperHalf);

  // frame_line leaves grey on blue in force; the margin blank outside the frame must not be blue.
  console.set_colour(kGrey, kBlack);
  console.text(" ");
  console.set_colour(kGrey, kBlue);
  console.text(std::string(kFullBlock) + " ");
  console.set_colour(kLightRed, kBlue);
  console.text(title);
  console.set_colour(kWhite, kBlue);
  // The fixed characters take 8 of the 79, so title, gap, date and version must come to 71
  // together for the right edge to meet the frame.
  console.spaces(gap);
  console.text(date);
  console.set_colour(kGrey, kBlue);
  console.spaces(3);
  console.text(version);
  console.text(std::string(" ") + std::string(kFullBlock));
  console.line_end();

  console.set_colour(kGrey, kBlack);
  frame_line(console, kLowerHalf);

  console.set_colour(kGrey, kBlack);
  console.line_end();
}

}  // namespace qlx
