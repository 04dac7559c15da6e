/*
 * Checks the conversions between numbers and text: single values written freely or after a
 * pattern, the leading number of a text read as a double, and the narrowing of that double to a
 * single. The tables compare exact results, and a failing row prints its input while the others
 * still run. Ties differ between the functions: the written texts round them up, whereas to_single
 * and round_half_even go to the even neighbour.
 */
#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text/leading_number.hpp"

namespace qlx {
namespace {

TEST(NumberText, Table) {
  struct Row {
    float value;
    const char* text;
  };
  // The first place is a blank or the minus sign. Seven digits are kept, and a value that does not
  // fit them in plain form gets an exponent: .001234567 would need nine places, so it becomes
  // 1.234567E-03. The literal 9999999.5f is already 10000000 as a float.
  const Row rows[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {2400.0f, " 2400"},
      {-3.0f, "-3"},
      {1200.0f, " 1200"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {9999999.5f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {12345665.0f, " 1.234567E+07"},  // a tie on the exact value goes up
      {16777216.0f, " 1.677722E+07"},
      {1e-7f, " .0000001"},
      {1e-8f, " 1E-08"},
      {0.001234567f, " 1.234567E-03"},
      {100.0f, " 100"},
      {115200.0f, " 115200"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-1.5e10f, "-1.5E+10"},
  };
  for (const Row& row : rows) EXPECT_EQ(number_text(row.value), row.text) << row.value;
}

TEST(PatternText, Table) {
  struct Row {
    const char* pattern;
    float value;
    const char* text;
  };
  // A tie goes up, as 0.125 to 0.13, but the stored value decides: 2.675f lies just below the tie
  // and gives 2.67. A number too wide for the pattern is written in full behind a percent sign.
  const Row rows[] = {
      {"###.##", 100.0f, "100.00"},    {"###.##", 12.5f, " 12.50"},
      {"###.##", 0.0f, "  0.00"},      {"###.##", 0.5f, "  0.50"},
      {"###.##", 0.125f, "  0.13"},    {"###.##", 2.675f, "  2.67"},
      {"###.##", 0.005f, "  0.00"},  // stored just below 0.005     {"###.##", 0.375f, "  0.38"},
      {"###.##", 99.995f, "100.00"},   {"###.##", 1234.5f, "%1234.50"},
      {"###.##", 33.33333f, " 33.33"}, {"######", 42.0f, "    42"},
      {"######", 2.5f, "     3"},      {"######", 0.0f, "     0"},
      {"######", 999999.0f, "999999"}, {"######", 1234567.0f, "%1234567"},
      {"######", 0.4f, "     0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pattern_text(row.pattern, row.value), row.text) << row.pattern << " " << row.value;
  }
}

TEST(LeadingValue, Table) {
  struct Row {
    const char* text;
    double value;
  };
  // Blanks, tabs and line ends are skipped even inside a number, so "1 2:00" reads 12 up to the
  // colon. E or D starts an exponent, which counts as zero when no digits follow.
  const Row rows[] = {
      {"12:34", 12.0},
      {"00:15", 0.0},
      {"abc", 0.0},
      {"", 0.0},
      {"2400", 2400.0},
      {"1 2:00", 12.0},
      {"-5", -5.0},
      {"+5", 5.0},
      {" \t-1.5e2x", -150},
      {"1D3", 1000.0},
      {"1d-1", 0.1},
      {"1e", 1.0},
      {"1e+", 1.0},
      {".5", 0.5},
      {".", 0.0},
      {"-", 0.0},
      {"1.2.3", 1.2},
      {"1e5.5", 1e5},
      {"- 5", -5.0},
      {"12 e 3", 12000.0},
      {"\r\n7", 7.0},
      {"1e-400", 0.0},
      {"0.00e999999", 0.0},
      {"000000000000000000000000000000000000000012", 12.0},
      {"1234567890123456789", 1234567890123456789.0},
  };
  for (const Row& row : rows) EXPECT_EQ(leading_value(row.text), row.value) << row.text;
  EXPECT_TRUE(std::isinf(leading_value("1E400")));
  EXPECT_TRUE(std::isinf(leading_value(std::string(400, '9'))));
}

TEST(ToSingle, RoundsToNearestAndSaturates) {
  // 16777217 is 2 to the power 24 plus 1, halfway between two floats.
  EXPECT_EQ(to_single(16777217.0), 16777216.0f);
  EXPECT_EQ(to_single(0.1), 0.1f);
  EXPECT_EQ(to_single(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(to_single(-leading_value("1E400")), -std::numeric_limits<float>::max());
}

TEST(NumberText, ReadsBackToSevenDigits) {
  for (float value = 1e-30f; value < 1e30f; value *= 7.31f) {
    const float back = to_single(leading_value(number_text(value)));
    // Seven digits are off by at most half a unit in the last, which is 5e-7 of the value when the
    // digits start at 1.000000.
    EXPECT_NEAR(back, value, std::fabs(value) * 5e-7f) << number_text(value);
  }
}

// Unlike pattern_text, which turns 2.5 into 3, this gives 2.
TEST(WholeNumbers, HalfGoesToEven) {
  EXPECT_EQ(round_half_even(2.5), 2.0);
  EXPECT_EQ(round_half_even(3.5), 4.0);
  EXPECT_EQ(round_half_even(33.5), 34.0);
  EXPECT_EQ(round_half_even(10.5), 10.0);
  EXPECT_EQ(round_half_even(9.5), 10.0);
  EXPECT_EQ(round_half_even(-2.5), -2.0);
  EXPECT_EQ(round_half_even(2.4), 2.0);
  EXPECT_EQ(round_half_even(2.6), 3.0);
}

}  // namespace
}  // namespace qlx
