#include "config/configuration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board.hpp"
#include "support/scratch.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

using test::board_lines;
using test::crlf_lines;

// Reads a configuration file of the given bytes, which must read.
Configuration read(const std::string& bytes, test::TestRun& t) {
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / kConfigurationFile, bytes);
  const test::CurrentDirectory here(dir.path());
  ConfigurationRead read = read_configuration(t.run.files);
  EXPECT_EQ(read.failure, "");
  EXPECT_EQ(read.config.has_value(), read.failure.empty());
  return read.config.value_or(Configuration());
}

// The layout tells which items share a line: an unquoted comma, text behind the number of
// item 3, text behind a closing quote. A quoted comma and blanks behind the number do not.
TEST(Configuration, LayoutTellsWhatEndedEachItem) {
  struct Row {
    const char* name;
    std::vector<std::string> first_lines;  // in place of the first lines of the board
    std::vector<ItemEnd> ends;             // of the first items
    std::string spacer_rows_text;
  };
  using enum ItemEnd;
  const Row rows[] = {
      {"one_per_line",
       {"01.01.1997", "Night Harbour", "1", "BULL3"},
       {line_end, line_end, line_end, line_end},
       "1"},
      // Item 3 is then "Night Harbour" read as a number: its blank ends it.
      {"unquoted_comma",
       {"Dec. 30th, 2026", "Night Harbour", "1"},
       {comma, line_end, blank, line_end},
       "Night"},
      {"quoted_comma",
       {"\"Dec. 30th, 2026\"", "Night Harbour", "1  "},
       {line_end, line_end, line_end, line_end},
       "1"},
      {"text_behind_the_number",
       {"01.01.1997", "Night Harbour", "2 rows", "BULL3"},
       {line_end, line_end, blank, line_end},
       "2"},
      {"text_behind_a_closing_quote",
       {"\"Dec.\" 30th", "Night Harbour", "1"},
       {other, line_end, blank, line_end},
       "Night"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = board_lines();
    for (std::size_t i = 0; i < row.first_lines.size(); ++i) lines[i] = row.first_lines[i];
    test::TestRun t;
    const test::ScratchDirectory dir;
    test::write_file(dir.path() / kConfigurationFile, crlf_lines(lines));
    const test::CurrentDirectory here(dir.path());
    ItemLayout layout;
    EXPECT_TRUE(read_configuration(t.run.files, &layout).config) << row.name;
    for (std::size_t i = 0; i < row.ends.size(); ++i) {
      EXPECT_EQ(layout.ends[i], row.ends[i]) << row.name << ": item " << i + 1;
    }
    EXPECT_EQ(layout.spacer_rows_text, row.spacer_rows_text) << row.name;
    EXPECT_EQ(layout.ends[kItems - 1], line_end) << row.name;
  }
}

TEST(Configuration, ReadsTheFortyFiveItemsInOrder) {
  test::TestRun t;
  const Configuration c = read(crlf_lines(board_lines()), t);
  EXPECT_EQ(c.since_text, "01.01.1997");
  EXPECT_EQ(c.board_name, "Night Harbour");
  EXPECT_EQ(c.spacer_rows, 1.0f);
  EXPECT_EQ(c.bulletin_file, "BULL3");
  EXPECT_EQ(c.text_colour, "1;33;44m");
  EXPECT_EQ(c.back_colour, "44m");
  EXPECT_EQ(c.log_file[0], "CALLS1.LOG");
  EXPECT_EQ(c.log_file[8], "-");
  EXPECT_EQ(c.speed_class[0].key, "local");
  EXPECT_EQ(c.speed_class[0].colour, "1;37");
  EXPECT_EQ(c.speed_class[4].key, "28800");
  EXPECT_EQ(c.speed_class[14].colour, "0;37");
  EXPECT_FALSE(c.speed_class[14].active());
}

// Today's editors: a byte-order mark in front, UTF-8 text. The texts reach the bulletins in
// code page 437; a file that is not UTF-8 is code page 437 already and stays as it is.
TEST(Configuration, FromTodaysEditors) {
  struct Row {
    const char* name;
    std::string prefix;      // bytes in front of the first line
    std::string board_name;  // line 2 as written
    std::string log;         // line 7 as written
    std::string read_board_name;
    std::string read_log;
  };
  const Row rows[] = {
      {"byte_order_mark_before_a_quoted_item", "\xEF\xBB\xBF", "\"Modem BBS, Kiel\"", "CALLS1.LOG",
       "Modem BBS, Kiel", "CALLS1.LOG"},
      {"utf8", "", "Caf\xC3\xA9 Nord", "CALLS1.LOG", "Caf\x82 Nord", "CALLS1.LOG"},
      {"utf8_behind_a_byte_order_mark", "\xEF\xBB\xBF", "Caf\xC3\xA9 Nord", "CALLS1.LOG",
       "Caf\x82 Nord", "CALLS1.LOG"},
      {"utf8_file_names_stay", "", "Caf\xC3\xA9", "caf\xC3\xA9.log", "Caf\x82", "caf\xC3\xA9.log"},
      // UTF-8 of characters that code page 437 lacks is taken for the code page 437 bytes
      // it is: a board name between box glyphs (C9 BB, C8 BC) is valid UTF-8 too.
      {"utf8_beyond_code_page_437", "", "\xE6\x97\xA5 Board", "CALLS1.LOG", "\xE6\x97\xA5 Board",
       "CALLS1.LOG"},
      {"box_glyphs_that_look_like_utf8", "", "\xC9\xBB Harbour \xC8\xBC", "CALLS1.LOG",
       "\xC9\xBB Harbour \xC8\xBC", "CALLS1.LOG"},
      {"four_byte_utf8", "", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "CALLS1.LOG",
       "Caf\xC3\xA9 \xF0\x9F\x98\x80", "CALLS1.LOG"},
      {"code_page_437", "", "Caf\x82 Nord", "CALLS1.LOG", "Caf\x82 Nord", "CALLS1.LOG"},
      {"code_page_437_that_looks_like_utf8_in_part", "", "\xC3\xA9 \x82", "CALLS1.LOG",
       "\xC3\xA9 \x82", "CALLS1.LOG"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = board_lines();
    lines[1] = row.board_name;
    lines[6] = row.log;
    test::TestRun t;
    const Configuration c = read(row.prefix + crlf_lines(lines), t);
    EXPECT_EQ(c.since_text, "01.01.1997") << row.name;
    EXPECT_EQ(c.board_name, row.read_board_name) << row.name;
    EXPECT_EQ(c.log_file[0], row.read_log) << row.name;
    EXPECT_EQ(c.speed_class[14].colour, "0;37") << row.name;
  }
}

TEST(Configuration, LastItemWithOrWithoutLineEndAndLinesBehindIt) {
  std::string text = crlf_lines(board_lines());
  // Three files: the last line without its CR LF, two surplus lines behind the 45th item, and four
  // lines ended by LF alone followed by 41 ended by CR LF, which again makes 45. The third is told
  // from the others by its first byte.
  for (const std::string& bytes :
       {text.substr(0, text.size() - 2), text + "46th item\r\nmore\r\n",
        std::string("a\nb\n1\nc\n") + crlf_lines(std::vector<std::string>(41, "x"))}) {
    test::TestRun t;
    const Configuration c = read(bytes, t);
    EXPECT_EQ(c.speed_class[14].colour, bytes[0] == 'a' ? "x" : "0;37");
  }
}

TEST(Configuration, StandardErrorSaysWhatIsWrongWithTheFile) {
  std::vector<std::string> short_lines = board_lines();
  short_lines.pop_back();
  std::vector<std::string> long_item = board_lines();
  long_item[1] = std::string(kLongestItem + 1, 'x');
  std::vector<std::string> long_number = board_lines();
  long_number[2] = std::string(kLongestItem + 1, '1');
  std::vector<std::string> tabbed_long_number = board_lines();
  tabbed_long_number[2] = "\t" + std::string(kLongestItem + 1, '1');
  std::vector<std::string> longest = board_lines();
  longest[43] = std::string(kLongestItem, 'k');
  const struct {
    std::string bytes;
    std::string told;  // behind the file's resolved name; empty when it reads
  } rows[] = {
      {crlf_lines(short_lines), ": 44 items, 45 needed"},
      {"", ": 0 items, 45 needed"},
      {crlf_lines(long_item), ": item 2 (board_name) is longer than 4096 characters"},
      {crlf_lines(long_number), ": item 3 (spacer_rows) is longer than 4096 characters"},
      {crlf_lines(tabbed_long_number), ": item 3 (spacer_rows) is longer than 4096 characters"},
      {crlf_lines(longest), ""},
  };
  for (const auto& row : rows) {
    const test::ScratchDirectory dir;
    test::write_file(dir.path() / kConfigurationFile, row.bytes);
    const test::CurrentDirectory here(dir.path());
    test::TestRun t;
    const ConfigurationRead read = read_configuration(t.run.files);
    if (row.told.empty()) {
      ASSERT_TRUE(read.config);
      EXPECT_EQ(read.config->speed_class[14].key, std::string(kLongestItem, 'k'));
      EXPECT_EQ(read.failure, "");
      continue;
    }
    EXPECT_FALSE(read.config) << row.told;
    const std::string file = std::filesystem::absolute(kConfigurationFile).string();
    EXPECT_EQ(read.failure, file + row.told);
  }
}

// Tabs at the start of an item are no part of it, nor of its length: behind any number of
// them an item of up to the longest length reads, a number item as a text item.
TEST(Configuration, LeadingTabsAreNoPartOfAnItemsLength) {
  std::vector<std::string> lines = board_lines();
  lines[1] = std::string(kLongestItem + 1, '\t') + "Night Harbour";
  lines[2] = std::string(kLongestItem + 1, '\t') + "2";
  lines[43] = std::string(kLongestItem + 1, '\t') + std::string(kLongestItem, 'k');
  test::TestRun t;
  const Configuration c = read(crlf_lines(lines), t);
  EXPECT_EQ(c.board_name, "Night Harbour");
  EXPECT_EQ(c.spacer_rows, 2.0f);
  EXPECT_EQ(c.speed_class[14].key, std::string(kLongestItem, 'k'));
}

TEST(Configuration, AMissingFileTellsItsResolvedNameAndTheReason) {
  const test::ScratchDirectory dir;
  const test::CurrentDirectory here(dir.path());
  test::TestRun t;
  const ConfigurationRead read = read_configuration(t.run.files);
  EXPECT_FALSE(read.config);
  EXPECT_EQ(read.failure, "cannot read " + std::filesystem::absolute(kConfigurationFile).string() +
                              ": No such file or directory");
}

TEST(Configuration, LayoutRules) {
  struct Row {
    const char* name;
    std::size_t line;  // 0-based line changed
    std::string text;
    float spacer_rows;
    std::string bulletin_file;
    std::string first_key;
    std::string board_name;
  };
  // An unquoted comma ends an item. "Night, Harbour" gives two, so "Harbour" falls on spacer_rows
  // and reads as 0, the "1" becomes the bulletin file, and the "-" of the last log slot becomes
  // the first key. A number ends at a blank in the same way: "2 rows" gives 2 and leaves "rows" as
  // the next item.
  const Row rows[] = {
      {"quoted_board_name_keeps_comma", 1, "\"Night, Harbour\"", 1.0f, "BULL3", "local",
       "Night, Harbour"},
      {"unquoted_comma_shifts_items", 1, "Night, Harbour", 0.0f, "1", "-", "Night"},
      {"word_on_number_line_is_zero", 2, "two", 0.0f, "BULL3", "local", "Night Harbour"},
      {"number_then_word_shifts_items", 2, "2 rows", 2.0f, "rows", "-", "Night Harbour"},
      {"fraction_of_spacer_rows", 2, "1.5", 1.5f, "BULL3", "local", "Night Harbour"},
      {"blanks_around_key_dropped", 15, "   local   ", 1.0f, "BULL3", "local", "Night Harbour"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = board_lines();
    lines[row.line] = row.text;
    lines.push_back("extra");  // lets a shifted file still hold 45 items
    test::TestRun t;
    const Configuration c = read(crlf_lines(lines), t);
    EXPECT_EQ(c.spacer_rows, row.spacer_rows) << row.name;
    EXPECT_EQ(c.bulletin_file, row.bulletin_file) << row.name;
    EXPECT_EQ(c.speed_class[0].key, row.first_key) << row.name;
    EXPECT_EQ(c.board_name, row.board_name) << row.name;
  }
}

TEST(Configuration, SwitchedOffKeys) {
  // A leading "-" switches a class off whatever follows it, and blanks in front are dropped before
  // that is judged, as " -x" shows. An empty key is still active.
  for (const auto& [key, active] : std::vector<std::pair<std::string, bool>>{
           {"-", false}, {"-2400", false}, {"", true}, {"2400", true}, {" -x", false}}) {
    std::vector<std::string> lines = board_lines();
    lines[17] = key;
    test::TestRun t;
    EXPECT_EQ(read(crlf_lines(lines), t).speed_class[1].active(), active) << key;
  }
}

}  // namespace
}  // namespace qlx
