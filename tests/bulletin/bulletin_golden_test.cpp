// BLT run as the operator runs it: both bulletin files byte for byte against golden files
// (derived from the layout rules by golden/derive_golden.py, not taken from the program),
// each row kind checked column by column on its own, and the console report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

#include "bulletin_layout.hpp"
#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

using test::at;
using test::file_lines;
using test::kDouble;
using test::kFull;
using test::kLeft;
using test::kLower;
using test::kRight;
using test::kUpper;
using test::times;
using test::trimmed;
using test::visible;

const std::string kVersion = "QLX_MORV 2.10";
const std::string kWarning =
    " Unrecognized or disabled speeds found among the data. Please tell SysOp! ";

std::string golden(const std::string& folder, const std::string& file) {
  const auto path = std::filesystem::path(QLX_BULLETIN_GOLDEN) / folder / file;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return test::read_file(path);
}

std::vector<std::string> repeat(std::initializer_list<std::pair<const char*, int>> blocks) {
  std::vector<std::string> data;
  for (const auto& [value, count] : blocks)
    data.insert(data.end(), static_cast<std::size_t>(count), value);
  return data;
}

const std::vector<std::string> kNormal =
    repeat({{"2400", 2}, {"local", 3}, {"14400", 8}, {"2400", 3}, {"28800", 4}});

struct GoldenCase {
  std::string name;                            // also the folder of its golden files
  std::map<std::size_t, std::string> changes;  // configuration lines, numbered from 1
  std::vector<std::string> data;               // the lines of SPEEDATA.TXT
  bool missing_data = false;                   // no SPEEDATA.TXT at all
  std::string folder;                          // the golden folder, when not the name
  bool plain_columns = true;  // every row stands in its columns (no line is broken)
};

std::map<std::size_t, std::string> all_classes_off() {
  std::map<std::size_t, std::string> changes;
  for (std::size_t slot = 0; slot < 15; ++slot) changes[16 + 2 * slot] = "-";
  return changes;
}

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> cases;
  const auto add = [&cases](std::string name, std::map<std::size_t, std::string> changes,
                            std::vector<std::string> data) -> GoldenCase& {
    GoldenCase& c = cases.emplace_back();
    c.name = std::move(name);
    c.changes = std::move(changes);
    c.data = std::move(data);
    return c;
  };
  std::vector<std::string> warning = kNormal;
  warning.push_back("1200");
  warning.push_back("");

  add("normal", {}, kNormal);
  add("warning", {}, warning);
  add("spacer_0", {{3, "0"}}, kNormal);
  add("spacer_1.5", {{3, "1.5"}}, kNormal);
  add("spacer_2", {{3, "2"}}, kNormal);
  add("full_class", {}, repeat({{"2400", 7}}));
  // 0.25, 0.5, 1 and 1.5 percent, and 96.75 (a remainder of 0.75).
  add("half_glyphs", {},
      repeat({{"28800", 387}, {"local", 1}, {"2400", 2}, {"9600", 4}, {"14400", 6}}));
  // 99.6 percent (a remainder above 1.5) and 0.4 percent.
  add("almost_full", {}, repeat({{"2400", 249}, {"local", 1}}));
  add("key_of_8", {{20, "12345678"}}, repeat({{"12345678", 2}, {"2400", 3}})).plain_columns = false;
  add("long_title", {{1, "the very first day of it all"}, {2, "The Long Named Harbour Board"}},
      kNormal)
      .plain_columns = false;
  add("equal_top", {}, repeat({{"14400", 4}, {"2400", 4}, {"local", 2}}));
  add("duplicate_keys", {{22, "2400"}, {23, "1;31"}},
      repeat({{"2400", 3}, {"local", 1}, {"1200", 2}}));
  add("empty_key", {{20, ""}}, repeat({{"", 3}, {"2400", 2}, {"local", 1}}));
  add("no_active_slot", all_classes_off(), repeat({{"2400", 3}}));
  add("no_data", {}, {});
  GoldenCase& missing = add("missing_data", {}, {});
  missing.missing_data = true;
  missing.folder = "no_data";
  add("text_colour_5", {{5, "1;33m"}}, kNormal);
  return cases;
}

struct Board {
  std::vector<std::string> lines;
  std::string since() const { return lines[0]; }
  std::string name() const { return lines[1]; }
  std::string text_colour() const { return lines[4]; }
  std::string key(std::size_t slot) const { return lines[15 + 2 * slot]; }
  bool active(std::size_t slot) const { return key(slot).empty() || key(slot)[0] != '-'; }
};

Board board_of(const GoldenCase& c) {
  Board board{test::board_lines()};
  for (const auto& [number, text] : c.changes) board.lines[number - 1] = text;
  return board;
}

std::string data_file(const std::vector<std::string>& data) {
  return test::crlf_lines(data);
}

// The summary a board and its speed data call for, worked out from the data.
std::string expected_summary(const Board& board, const std::vector<std::string>& data) {
  double total = 0;
  double counted = 0;
  double top = 0;
  std::string top_key;
  for (std::size_t slot = 0; slot < 15; ++slot) {
    if (!board.active(slot)) continue;
    const auto count = static_cast<double>(std::count(data.begin(), data.end(), board.key(slot)));
    total = static_cast<double>(data.size());
    counted += count;
    if (count > top) {
      top = count;
      top_key = board.key(slot);
    }
  }
  if (counted < total) return kWarning;
  return "There is " + std::to_string(static_cast<long>(total)) + " logons on " + board.name() +
         " - Most used speed: " + top_key + "bps";
}

// Column rules of the rows of a plain bulletin whose lines are not broken.
void check_plain_columns(const std::vector<std::string>& lines, const Board& board,
                         const std::vector<std::string>& data) {
  ASSERT_GE(lines.size(), 8u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 79u) << line;
  EXPECT_EQ(lines[0], " " + kFull + times(kUpper, 76) + kFull);
  EXPECT_EQ(at(lines[1], 1, 13), " " + kFull + " Speeds at ");
  EXPECT_EQ(at(lines[1], 65, 15), kVersion + " " + kFull);
  EXPECT_EQ(lines[2], " " + kFull + times(kLower, 76) + kFull);
  const std::string empty_row = " " + kLeft + std::string(76, ' ') + kRight;
  EXPECT_EQ(lines[3], empty_row);

  const std::string& header = lines[4];
  EXPECT_EQ(at(header, 7, 3), "Bps");
  EXPECT_EQ(at(header, 13, 6), "Logons");
  EXPECT_EQ(at(header, 22), "%");
  EXPECT_EQ(at(header, 27, 15), times(kDouble, 15));
  EXPECT_EQ(at(header, 42, 20), " [ GRAPHICAL VIEW ] ");
  EXPECT_EQ(at(header, 62, 15), times(kDouble, 15));
  EXPECT_EQ(at(header, 79), kRight);

  const std::regex percentage(R"([ \d]{2}\d\.\d\d)");
  for (std::size_t i = 5; i + 2 < lines.size(); ++i) {
    const std::string& row = lines[i];
    if (row == empty_row) continue;
    // A class row: key ending in column 9, count in column 17, percentage in 19 to 24 with
    // its point in column 22, the bar from column 27, the frame in column 79.
    EXPECT_EQ(at(row, 1, 2), " " + kLeft) << row;
    EXPECT_NE(at(row, 9), " ") << row;
    EXPECT_EQ(at(row, 10), " ") << row;
    EXPECT_NE(at(row, 17), " ") << row;
    EXPECT_EQ(at(row, 18), " ") << row;
    EXPECT_TRUE(std::regex_match(at(row, 19, 6), percentage)) << row;
    EXPECT_EQ(at(row, 25, 2), "  ") << row;
    EXPECT_EQ(at(row, 79), kRight) << row;
    const std::string key = trimmed(at(row, 3, 7));
    const long count = std::stol(at(row, 10, 8));
    EXPECT_EQ(count, std::count(data.begin(), data.end(), key)) << row;
    const double share = 100.0 * static_cast<double>(count) / static_cast<double>(data.size());
    char text[16];
    std::snprintf(text, sizeof text, "%6.2f", share);
    EXPECT_EQ(at(row, 19, 6), text) << row;
    // One full block per 2 percent; a remainder from 0.5 to 1.5 gives a left half block,
    // above 1.5 a full block.
    const int bar = static_cast<int>(share / 2);
    const double remainder = share - 2 * bar;
    const std::string half = remainder < 0.5 ? "" : remainder > 1.5 ? kFull : kLeft;
    const std::string glyphs = times(kFull, bar) + half;
    EXPECT_EQ(at(row, 27, glyphs.size()), glyphs) << row;
    EXPECT_EQ(trimmed(at(row, 27 + glyphs.size(), 52 - glyphs.size())), "") << row;
  }

  // The summary centred on the frame: from 41 - L / 2, a half going to the even column.
  const std::string summary = expected_summary(board, data);
  const auto start =
      static_cast<std::size_t>(std::nearbyint(41.0 - static_cast<double>(summary.size()) / 2.0));
  const std::string& row = lines[lines.size() - 2];
  EXPECT_EQ(at(row, 1, 2), " " + kLeft);
  EXPECT_EQ(trimmed(at(row, 3, start - 3)), "");
  EXPECT_EQ(at(row, start, summary.size()), summary);
  EXPECT_EQ(at(row, 79), kRight);
  EXPECT_EQ(lines.back(),
            " " + times(kUpper, 47) + " Updated: 22.12.2026 - 10:30 " + times(kUpper, 2));
}

// The colour bulletin shows the plain one's text in the plain one's columns, but for the
// summary row, whose text the colour row aims at 50 - L / 2 behind ESC "[" and text_colour.
void check_colour_columns(const std::vector<std::string>& colour,
                          const std::vector<std::string>& plain, const Board& board,
                          const std::vector<std::string>& data) {
  ASSERT_EQ(colour.size(), plain.size() + 1);
  EXPECT_EQ(colour[0], "\x1b[2J");
  const std::size_t summary_row = plain.size() - 2;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i == summary_row) continue;
    EXPECT_EQ(visible(colour[i + 1]), plain[i]) << "line " << i + 2;
  }
  const std::string summary = expected_summary(board, data);
  const auto aim =
      static_cast<std::size_t>(std::nearbyint(50.0 - static_cast<double>(summary.size()) / 2.0));
  const std::size_t ahead = 1 + board.text_colour().size();  // "[" and text_colour
  const std::string shown = visible(colour[summary_row + 1]);
  EXPECT_EQ(at(shown, aim - ahead, summary.size()), summary) << shown;
  EXPECT_EQ(at(shown, 88 - ahead), kRight) << shown;
  EXPECT_EQ(shown.size(), 88 - ahead) << shown;
}

// What the console shows for one class: key in a field up to column 27, or a new line first
// for a key of 7 characters or more.
std::string class_report(const std::string& key, bool found) {
  std::string line = " Scanning for all [ " + key;
  if (line.size() < 26) {
    line += std::string(26 - line.size(), ' ');
  } else {
    line += "\n" + std::string(26, ' ');
  }
  return line + " ] strings - " + (found ? "Completed!" : "Not found!") + "\n";
}

std::string expected_console(const Board& board, const std::vector<std::string>& data) {
  std::string console = " " + kFull + times(kUpper, 76) + kFull + "\n" + " " + kFull +
                        " Making a new fresh bulletin." + std::string(20, ' ') + "22.12.2026" +
                        "   " + kVersion + " " + kFull + "\n" + " " + kFull + times(kLower, 76) +
                        kFull + "\n\n";
  for (std::size_t slot = 0; slot < 15; ++slot) {
    if (!board.active(slot)) continue;
    const std::string key = board.key(slot);
    console += class_report(key, std::count(data.begin(), data.end(), key) > 0);
  }
  return console + "\n\n Your new bulletin is now ready for use..... \n";
}

TEST(BulletinGolden, BothFilesByteForByteAndColumnByColumn) {
  QLX_NEEDS_TOOL("faketime");
  for (const GoldenCase& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    const Board board = board_of(c);
    const test::ScratchDrive drive;
    drive.configure(board.lines);
    if (!c.missing_data) drive.put("SPEEDATA.TXT", data_file(c.data));
    const auto result = drive.run({"BLT"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, expected_console(board, c.data));

    const std::string folder = c.folder.empty() ? c.name : c.folder;
    const std::string plain = drive.get("BULL3");
    const std::string colour = drive.get("BULL3.GR");
    EXPECT_EQ(plain, golden(folder, "BULL3"));
    EXPECT_EQ(colour, golden(folder, "BULL3.GR"));
    if (c.plain_columns) {
      const auto plain_lines = file_lines(plain);
      check_plain_columns(plain_lines, board, c.data);
      check_colour_columns(file_lines(colour), plain_lines, board, c.data);
    }
    EXPECT_EQ(drive.has("SPEEDATA.TXT"), !c.missing_data);
  }
}

TEST(BulletinGolden, TheGoldenFilesThemselvesKeepTheLayoutRules) {
  for (const GoldenCase& c : golden_cases()) {
    if (!c.plain_columns || !c.folder.empty()) continue;
    SCOPED_TRACE(c.name);
    const Board board = board_of(c);
    const auto plain = file_lines(golden(c.name, "BULL3"));
    check_plain_columns(plain, board, c.data);
    check_colour_columns(file_lines(golden(c.name, "BULL3.GR")), plain, board, c.data);
  }
}

TEST(BulletinGolden, SpacerRowsStandAheadOfEveryClassRow) {
  struct Row {
    const char* name;
    int after_header;  // empty rows between the column header and the first class row
    int between;       // empty rows between two class rows
  };
  const Row rows[] = {
      {"spacer_0", 1, 0}, {"spacer_1.5", 1, 1}, {"spacer_2", 2, 2}, {"normal", 1, 1}};
  const std::string empty_row = " " + kLeft + std::string(76, ' ') + kRight;
  for (const Row& row : rows) {
    const auto lines = file_lines(golden(row.name, "BULL3"));
    ASSERT_GT(lines.size(), 10u);
    // Lines: three of the title box, the empty row, the header, then the class rows.
    std::size_t i = 5;
    int empty = 0;
    while (lines[i] == empty_row) ++empty, ++i;
    EXPECT_EQ(empty, row.after_header) << row.name;
    ++i;  // the first class row
    empty = 0;
    while (lines[i] == empty_row) ++empty, ++i;
    EXPECT_EQ(empty, row.between) << row.name;
  }
}

TEST(BulletinGolden, AKeyOfEightCharactersBreaksItsRowInBothFiles) {
  const auto plain = file_lines(golden("key_of_8", "BULL3"));
  const auto colour = file_lines(golden("key_of_8", "BULL3.GR"));
  const auto row = std::find(plain.begin(), plain.end(), " " + kLeft);
  ASSERT_NE(row, plain.end());
  const std::string& rest = *(row + 1);
  EXPECT_EQ(at(rest, 1, 9), " 12345678");
  EXPECT_EQ(at(rest, 10, 9), "       2 ");
  EXPECT_EQ(at(rest, 19, 6), " 40.00");
  EXPECT_EQ(at(rest, 79), kRight);
  EXPECT_EQ(rest.size(), 79u);

  // The colour row breaks after its colour sequence; the rest stands at the colour
  // targets, with nothing ahead of it on the screen.
  const auto colour_row = std::find_if(colour.begin(), colour.end(), [](const std::string& line) {
    return line.rfind(" " + kLeft + "\x1b[1;36;44m", 0) == 0 && visible(line).size() == 2;
  });
  ASSERT_NE(colour_row, colour.end());
  const std::string shown = visible(*(colour_row + 1));
  EXPECT_EQ(at(shown, 1, 18), std::string(10, ' ') + "12345678");
  EXPECT_EQ(at(shown, 28, 6), " 40.00");
  EXPECT_EQ(at(shown, 88), kRight);
}

TEST(BulletinGolden, ALongTitleBreaksBeforeTheVersionAndALongSummaryBreaksTwice) {
  const auto plain = file_lines(golden("long_title", "BULL3"));
  const std::string title = " " + kFull +
                            " Speeds at The Long Named Harbour Board since: the very first day "
                            "of it all";
  EXPECT_EQ(plain[1], title);
  EXPECT_EQ(plain[2], std::string(64, ' ') + kVersion + " " + kFull);
  // The summary text of 78 characters aims at column 2, left of the current column 3.
  const std::string summary =
      "There is 20 logons on The Long Named Harbour Board - Most used speed: 14400bps";
  ASSERT_EQ(summary.size(), 78u);
  const std::size_t last = plain.size() - 1;
  EXPECT_EQ(plain[last - 3], " " + kLeft);
  EXPECT_EQ(plain[last - 2], " " + summary);
  EXPECT_EQ(plain[last - 1], std::string(78, ' ') + kRight);

  const auto colour = file_lines(golden("long_title", "BULL3.GR"));
  EXPECT_EQ(visible(colour[3]), std::string(70, ' ') + kVersion + " " + kFull);
}

TEST(BulletinGolden, WarningAndTopKeyForms) {
  struct Row {
    const char* folder;
    std::string summary_row;
  };
  const auto framed = [](std::size_t start, const std::string& text) {
    std::string row = " " + kLeft + std::string(start - 3, ' ') + text;
    return row + std::string(78 - row.size(), ' ') + kRight;
  };
  const Row rows[] = {
      {"warning", framed(4, kWarning)},
      {"equal_top", framed(10, "There is 10 logons on Night Harbour - Most used speed: 2400bps")},
      {"empty_key", framed(12, "There is 6 logons on Night Harbour - Most used speed: bps")},
      {"no_data", framed(12, "There is 0 logons on Night Harbour - Most used speed: bps")},
      {"no_active_slot", framed(12, "There is 0 logons on Night Harbour - Most used speed: bps")},
      {"duplicate_keys",
       framed(10, "There is 6 logons on Night Harbour - Most used speed: 2400bps")},
  };
  for (const Row& row : rows) {
    const auto lines = file_lines(golden(row.folder, "BULL3"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], row.summary_row) << row.folder;
  }
}

}  // namespace
}  // namespace qlx
