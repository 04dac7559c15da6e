/*
 * Sends items, numbers, zone steps, tabs and blanks through a Console into a RecorderSink and
 * compares the recorded lines with the expected screen of 80 columns. The table of layout cases
 * feeds one parameterised test, which gives each case a fresh sink and console, so no column
 * carries over between cases. The tests behind it look at what a transcript does not show: the
 * column count, the colours of single cells, bells and clears.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/recorder.hpp"

namespace qlx {
namespace {

using test::RecorderSink;

struct LayoutCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::function<void(Console&)> steps;
  std::string screen;  // lines joined by "\n"
};

// One case to a few lines reads best here.
// clang-format off
std::string x(std::size_t count) { return std::string(count, 'x'); }
std::string b(std::size_t count) { return std::string(count, ' '); }

// An item that would pass column 80 starts a new line first: 43 + 37 is 80 and fits, 43 + 38 does
// not. A number counts with its trailing blank, so " 2400 " takes 6 columns and does not fit
// behind 75. Zones are 14 columns wide and start at 1, 15, 29, 43 and 57; from 57 on, a zone step
// is a line end. Tab targets and blank counts wrap at 80: 88 aims at 8, and 80 blanks are none.
const LayoutCase kLayoutCases[] = {
    {"item_of_37_fits_from_column_44",
     [](Console& c) { c.text(x(43)); c.text(x(37)); },
     x(80)},
    {"item_of_38_from_column_44_goes_to_next_line",
     [](Console& c) { c.text(x(43)); c.text(x(38)); },
     x(43) + "\n" + x(38)},
    {"long_item_wraps_at_column_81",
     [](Console& c) { c.text(x(100)); },
     x(80) + "\n" + x(20)},
    {"line_end_after_column_80_adds_no_empty_line",
     [](Console& c) { c.text(x(80)); c.line_end(); c.text("y"); },
     x(80) + "\ny"},
    {"item_after_column_80_starts_next_line",
     [](Console& c) { c.text(x(80)); c.text("ab"); },
     x(80) + "\nab"},
    {"marks_run_on_along_the_line",
     [](Console& c) { for (int i = 0; i < 82; ++i) c.text("s"); },
     std::string(80, 's') + "\nss"},
    {"item_in_column_1_is_never_preceded_by_a_line_end",
     [](Console& c) { c.line_end(); c.text(x(81)); },
     "\n" + x(80) + "\nx"},
    {"number_item_has_sign_position_and_blank",
     [](Console& c) { c.number(2400.0f); c.number(-3.0f); c.text("|"); },
     " 2400 -3 |"},
    {"number_item_fitted_with_its_blank",
     [](Console& c) { c.text(x(75)); c.number(2400.0f); },
     x(75) + "\n 2400 "},
    {"zone_step_from_zone_start_is_a_whole_zone",
     [](Console& c) { c.zone(); c.text("a"); },
     b(14) + "a"},
    {"zone_step_reaches_column_57",
     [](Console& c) { c.text(x(53)); c.zone(); c.text("a"); },
     x(53) + b(3) + "a"},
    {"zone_step_from_column_57_is_a_line_end",
     [](Console& c) { c.text(x(56)); c.zone(); c.text("a"); },
     x(56) + "\na"},
    {"zone_step_after_column_80_is_a_line_end",
     [](Console& c) { c.text(x(80)); c.zone(); c.text("a"); },
     x(80) + "\na"},
    {"tab_to_right",
     [](Console& c) { c.text("ab"); c.tab_to(6); c.text("|"); },
     "ab   |"},
    {"tab_to_current_column_writes_nothing",
     [](Console& c) { c.text("ab"); c.tab_to(3); c.text("|"); },
     "ab|"},
    {"tab_to_left_starts_a_new_line",
     [](Console& c) { c.text(x(10)); c.tab_to(5); c.text("|"); },
     x(10) + "\n" + b(4) + "|"},
    {"tab_to_88_aims_at_column_8",
     [](Console& c) { c.tab_to(88); c.text("|"); },
     b(7) + "|"},
    {"tab_to_below_1_is_column_1",
     [](Console& c) { c.text("a"); c.tab_to(-5); c.text("|"); },
     "a\n|"},
    {"spaces_80_writes_nothing",
     [](Console& c) { c.spaces(80); c.text("|"); },
     "|"},
    {"spaces_wrap",
     [](Console& c) { c.text(x(78)); c.spaces(5); c.text("|"); },
     x(78) + b(2) + "\n" + b(3) + "|"},
    {"spaces_of_zero_or_less",
     [](Console& c) { c.spaces(0); c.spaces(-4); c.text("|"); },
     "|"},
};

// clang-format on

// Names a case in the test listing.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class ConsoleLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConsoleLayout, PlacesTheOutput) {
  RecorderSink sink;
  Console console(sink);
  GetParam().steps(console);
  EXPECT_EQ(sink.transcript(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Console, ColumnAfterColumn80IsThePendingState) {
  RecorderSink sink;
  Console console(sink);
  console.text(x(79));
  EXPECT_EQ(console.column(), 80);
  console.text("x");
  // Column 81 means that the line is full but its line end is not yet written. The recorder
  // therefore still holds one line, and the next item writes the break before its own text.
  EXPECT_EQ(console.column(), 81);
  EXPECT_EQ(sink.lines.size(), 1u);
  console.text("y");
  EXPECT_EQ(console.column(), 2);
}

TEST(Console, BlanksTakeTheColoursInForce) {
  RecorderSink sink;
  Console console(sink);
  console.text("a");
  console.set_colour(15, 4);
  console.tab_to(4);
  console.text("b");
  const auto& line = sink.lines[0];
  ASSERT_EQ(line.size(), 4u);
  EXPECT_EQ(line[0].foreground, kDefaultColour);
  // Cells 1 and 2 are the blanks that tab_to(4) wrote from column 2, and cell 3 is the "b". Blanks
  // written by a tab are coloured like text.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(line[i].foreground, 15);
    EXPECT_EQ(line[i].background, 4);
  }
}

TEST(Console, ClearScreenHomesAndBeepDoesNotMove) {
  RecorderSink sink;
  Console console(sink);
  console.text("abc");
  console.beep();
  EXPECT_EQ(console.column(), 4);
  console.clear_screen();
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(sink.bells, 1);
  EXPECT_EQ(sink.clears, 1);
}

}  // namespace
}  // namespace qlx
