// The prefixes of the numbered lines, and the value a removal pass finds behind one.
#include "check/numbered_lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "text/number_text.hpp"

namespace qlx {
namespace {

// Checks the prefix put before a numbered item, and how the value behind it is found again. The
// prefixes are built in two ways, by append_line_prefix from a counter and by LinePrefixes
// counting up, and both must give the same bytes; the first is itself held against pattern_text.
// item_value is then tried on items with narrow, wide, cut-off and absent prefixes.
TEST(LinePrefix, IsWhatPatternTextMakesOfTheCounter) {
  std::vector<std::uint64_t> counters = {1,       2,       9,        10,       99,      100,
                                         12345,   99999,   100000,   999998,   999999,  1000000,
                                         1000001, 9999999, 10000000, 16777215, 16777216};
  std::mt19937 random(7);
  // The counters stay within 1 to 16777216, which is 2 to the power 24. Up to there a float holds
  // each whole number exactly, so the cast below changes nothing.
  for (int i = 0; i < 2000; ++i) counters.push_back(random() % 16777216 + 1);
  for (const std::uint64_t counter : counters) {
    std::string line;
    append_line_prefix(line, counter);
    EXPECT_EQ(line, "Line " + pattern_text("######", static_cast<float>(counter)) + " - ")
        << counter;
  }
}

TEST(LinePrefix, FirstAndWideForms) {
  std::string line = "x";
  append_line_prefix(line, 1);
  EXPECT_EQ(line, "xLine      1 - ");
  line.clear();
  // More than six digits put a "%" before the whole number, and this counter does not fit in 32
  // bits.
  append_line_prefix(line, 12345678901);
  EXPECT_EQ(line, "Line %12345678901 - ");
}

TEST(LinePrefix, CountedUpInPlaceAsAppendLinePrefixFormsThem) {
  LinePrefixes prefixes;
  std::string expected;
  for (std::uint64_t counter = 1; counter <= 10000100; ++counter) {
    // Called before the skip below, so that the prefixes keep pace with `counter` when a
    // comparison is left out.
    const std::string_view prefix = prefixes.next();
    // Every prefix up to the wide ones, then those around each thousand.
    if (counter > 1000100 && counter % 1000 > 2 && counter % 1000 < 998) continue;
    expected.clear();
    append_line_prefix(expected, counter);
    ASSERT_EQ(prefix, expected) << counter;
  }
}

TEST(ItemValue, WithAndWithoutLineNumbers) {
  struct Row {
    std::string item;
    bool numbered;
    std::string value;
  };
  const Row rows[] = {
      {"Line      1 - 2400", false, "Line      1 - 2400"},
      {"Line      1 - 2400", true, "2400"},
      {"Line      1 -", true, ""},
      {"Line      1 - ", true, ""},
      {"12345678901234", true, ""},
      {"123456789012345", true, "5"},
      {"b", true, ""},
      {"Line 999999 - local", true, "local"},
      {"Line %1000000 - 2400", true, "2400"},
      {"Line %1000000 -", true, ""},
      {"Line %12345678 - a b", true, "a b"},
      // Six digits behind "%" are not a wide number: the value begins at character 15.
      {"Line %123456 - 2400", true, " 2400"},
      // Nor are more digits than any counter has: an item that equals a key is never much
      // longer than the key, and a pass need hold no more of an item than that.
      {"Line %" + std::string(20, '9') + " - 2400", true, "2400"},
      {"Line %" + std::string(21, '9') + " - 2400", true, std::string(13, '9') + " - 2400"},
      {"", false, ""},
      {"", true, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(item_value(row.item, row.numbered), row.value) << row.item << " " << row.numbered;
  }
}

}  // namespace
}  // namespace qlx
