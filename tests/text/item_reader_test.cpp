#include "text/item_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/items_of.hpp"
#include "text/block_kernels.hpp"

namespace qlx {
namespace {

using Items = std::vector<std::string>;

// The items of a text by the reading rules, taken character by character in the plainest
// way: the oracle for the reader.
Items rule_items(std::string text) {
  // Without a mark, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\x1a'));  // the readable text ends at the first mark
  const std::size_t n = text.size();
  // Passes one line end and moves `i` behind it. CR LF and LF CR count as one, but two equal
  // characters do not pair: "\r\r\n" is a lone CR followed by a CR LF, so two line ends.
  const auto line_end_at = [&](std::size_t& i) {
    const char c = text[i++];
    if (i < n && ((c == '\r' && text[i] == '\n') || (c == '\n' && text[i] == '\r'))) ++i;
  };
  Items items;
  std::size_t i = 0;
  // Tested only between items, so a comma or line end that closes the text starts no further item:
  // "a," gives one item. Blanks alone do start one: "a\r\n   " gives "a" and an empty item.
  while (i < n) {
    while (i < n && text[i] == ' ') ++i;
    std::string item;
    if (i < n && text[i] == '"') {
      // Inside quotes, commas, blanks and line ends are text, and only NUL bytes are dropped. An
      // unclosed quote runs to the end of the text, which is why the step over the closing quote
      // is guarded.
      for (++i; i < n && text[i] != '"'; ++i) {
        if (text[i] != '\0') item += text[i];
      }
      if (i < n) ++i;
      while (i < n && text[i] == ' ') ++i;
      // One comma or line end behind the quote belongs to this item. Anything else is left where
      // it is and begins the next item: "a"x with the quotes gives a, then x.
      if (i < n && text[i] == ',') {
        ++i;
      } else if (i < n && (text[i] == '\r' || text[i] == '\n')) {
        line_end_at(i);
      }
    } else {
      // A quote that is not the first character is ordinary text here. Blanks before the item are
      // already gone; blanks after it and tabs at its start are removed below. Blanks are not
      // skipped again behind those tabs, so " \t b " gives " b".
      for (; i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; ++i) {
        if (text[i] != '\0') item += text[i];
      }
      if (i < n) {
        if (text[i] == ',') {
          ++i;
        } else {
          line_end_at(i);
        }
      }
      while (!item.empty() && item.back() == ' ') item.pop_back();
      while (!item.empty() && item.front() == '\t') item.erase(0, 1);
    }
    items.push_back(item);
  }
  return items;
}

using test::items_of;

// Every item as the files layer reads them: the in-place scan where it applies, one item
// or a run of them at a time, and the full rules for the rest.
Items scanned_items_of(const std::string& text, std::size_t buffer_size, bool runs) {
  TextSource source(text);
  ItemReader reader(source, buffer_size);
  Items items;
  std::string item;
  std::string_view plain;
  while (!reader.at_end()) {
    if (runs) {
      reader.visit_plain_items([&](std::string_view found) {
        EXPECT_TRUE(plain_line(found)) << ::testing::PrintToString(std::string(found));
        items.emplace_back(found);
      });
      if (reader.at_end()) break;
    } else if (reader.read_plain_item(plain)) {
      EXPECT_TRUE(plain_line(plain)) << ::testing::PrintToString(std::string(plain));
      items.emplace_back(plain);
      continue;
    }
    reader.read_item(item);
    items.push_back(item);
  }
  return items;
}

// Every item as the log scanner reads them: in place where it lies whole in the buffer,
// by the full rules where it does not.
Items whole_items_of(const std::string& text, std::size_t buffer_size) {
  TextSource source(text);
  ItemReader reader(source, buffer_size);
  Items items;
  std::string item;
  std::string_view whole;
  while (!reader.at_end()) {
    if (reader.read_whole_item(whole)) {
      EXPECT_TRUE(plain_line(whole)) << ::testing::PrintToString(std::string(whole));
      items.emplace_back(whole);
      continue;
    }
    reader.read_item(item);
    items.push_back(item);
  }
  return items;
}

// One text and the items expected from it. The name becomes part of a GoogleTest name, so it must
// be unique and made of letters, digits and underscores.
struct ReaderCase {
  const char* name;
  std::string text;
  Items items;
};

// Names a case in the test listing.
void PrintTo(const ReaderCase& c, std::ostream* out) {
  *out << c.name;
}

class ItemReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ItemReaderCases, GivesTheItemsWhateverTheBufferSize) {
  const ReaderCase& c = GetParam();
  // The small buffers split items, quoted parts and CR LF pairs between reads; the largest holds
  // each text whole.
  for (const std::size_t buffer :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 18}) {
    EXPECT_EQ(items_of(c.text, buffer), c.items) << "buffer of " << buffer;
  }
  // Checks the oracle itself against the hand-written items, since the random tests rely on it.
  EXPECT_EQ(rule_items(c.text), c.items);
  for (const std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
    EXPECT_EQ(whole_items_of(c.text, buffer), c.items) << "in place, buffer of " << buffer;
  }
  // Behind enough ordinary lines the in-place scan meets the case in its blocks.
  const std::string lines(150, '\n');
  // Each of the 150 LFs ends an empty line and so gives one empty item. This holds only while no
  // case begins with a CR, which would pair with the last LF.
  Items expected(150, "");
  expected.insert(expected.end(), c.items.begin(), c.items.end());
  for (const std::size_t buffer : {std::size_t{70}, std::size_t{1} << 16}) {
    EXPECT_EQ(scanned_items_of(lines + c.text, buffer, true), expected) << "buffer of " << buffer;
  }
}

// Literals such as "\x1a" "c" are split because a hex escape takes in every hex digit that follows
// it. Texts with a NUL byte are built with an explicit length, as they would otherwise end at that
// byte.
const ReaderCase kReaderCases[] = {
    {"lines_with_crlf", "a\r\nb\r\n", {"a", "b"}},
    {"last_line_without_line_end", "a\r\nb", {"a", "b"}},
    {"empty_last_line", "a\r\n\r\n", {"a", ""}},
    {"empty_line_inside", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"empty_file", "", {}},
    {"only_a_mark", "\x1a", {}},
    {"mark_ends_the_text",
     "a\r\nb\r\n\x1a"
     "c\r\n",
     {"a", "b"}},
    {"mark_inside_a_line",
     "ab\x1a"
     "cd\r\n",
     {"ab"}},
    {"comma_separates", "a, b\r\n", {"a", "b"}},
    {"comma_at_end_of_file", "a,", {"a"}},
    {"comma_alone", ",\r\n", {"", ""}},
    {"quoted_comma", "\"a,b\"\r\nc", {"a,b", "c"}},
    {"quoted_keeps_blanks", "\" a \"\r\n", {" a "}},
    {"blanks_and_comma_after_quote", "\"a\"  , b\r\n", {"a", "b"}},
    {"character_after_quote_begins_next", "\"a\"x\r\n", {"a", "x"}},
    {"quoted_line_ends", "\"a\r\nb\"\r\n", {"a\r\nb"}},
    {"unclosed_quote_runs_to_end", "\"a\r\nb", {"a\r\nb"}},
    {"empty_quotes", "\"\"\r\nx", {"", "x"}},
    {"quote_inside_unquoted", "x \"q\" y\r\n", {"x \"q\" y"}},
    {"blanks_trimmed", "   2400   \r\n", {"2400"}},
    {"line_of_blanks", "   \r\nx", {"", "x"}},
    {"last_line_of_blanks", "a\r\n   ", {"a", ""}},
    {"tab_at_end_stays", "a\t\r\n", {"a\t"}},
    {"tab_at_start_goes", "\t\tb\r\n", {"b"}},
    {"blank_behind_leading_tab_stays", " \t b \r\n", {" b"}},
    {"nul_dropped", std::string("a\0b\r\n\0", 6), {"ab", ""}},
    {"nul_in_quotes_dropped", std::string("\"a\0b\"", 5), {"ab"}},
    {"lone_cr", "a\rb\r", {"a", "b"}},
    {"lone_lf", "a\nb\n", {"a", "b"}},
    {"lf_cr", "a\n\rb\n\r", {"a", "b"}},
    {"crlf_then_cr", "a\r\n\rb", {"a", "", "b"}},
    {"lf_after_quote", "\"a\"\nb", {"a", "b"}},
    {"cr_after_quote", "\"a\"\rb", {"a", "b"}},
    {"codes_above_127", "\xdb\xdf\r\n", {"\xdb\xdf"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ItemReaderCases, ::testing::ValuesIn(kReaderCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The reader, in place and in full, must give exactly the items of the rules, on any text.
TEST(ItemReader, AgreesWithTheRulesOnAnyText) {
  std::mt19937 random(20261222);
  // Positions matter to the picks below: 0 to 3 are letters and digits, 7 is the comma, 8 and 9
  // are CR and LF. The repeated line ends make short lines more frequent.
  const std::string alphabet = std::string("ab12 \t\",\r\n\r\n\r\n") + '\0' + "\x1a";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 400)(random);
    const bool rare_specials = round % 2 == 0;
    for (std::size_t i = 0; i < length; ++i) {
      std::size_t pick = std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random);
      // In even rounds, seven out of eight picks of a blank, tab, quote, NUL, mark or line end
      // become CR or LF. A quote, pick 6, thus mostly turns into 8 or 9, which leaves longer
      // stretches for the in-place scan.
      if (rare_specials && pick >= 4 && pick != 7 && random() % 8 != 0) pick = 8 + random() % 2;
      // Three out of four marks become 'a', because nothing behind the first mark is read and the
      // texts would otherwise be cut short.
      if (alphabet[pick] == '\x1a' && random() % 4 != 0) pick = 0;
      text += alphabet[pick];
    }
    const Items expected = rule_items(text);
    ASSERT_EQ(items_of(text, 3), expected) << ::testing::PrintToString(text);
    // 65 is one byte more than the 64 positions of a block; the last size holds any of these texts
    // whole.
    for (const std::size_t buffer : {std::size_t{65}, std::size_t{97}, std::size_t{1} << 16}) {
      ASSERT_EQ(scanned_items_of(text, buffer, true), expected) << ::testing::PrintToString(text);
      ASSERT_EQ(scanned_items_of(text, buffer, false), expected) << ::testing::PrintToString(text);
      ASSERT_EQ(whole_items_of(text, buffer), expected) << ::testing::PrintToString(text);
    }
    if (HasFatalFailure()) return;
  }
}

// The one test of a plain item, held against the rules: a text is a plain line exactly
// when it is not empty and a line that holds it gives it back as its one item.
TEST(PlainLine, IsATextThatALineGivesBackAsItsOneItem) {
  for (const char* text : {"2400", "a b", "Line      1 - 2400", "2400\t", "a\"b",
                           "\xEF\xBB\xBF"
                           "1"}) {
    EXPECT_TRUE(plain_line(text)) << text;
  }
  for (const std::string& text :
       {std::string(), std::string(" 2400"), std::string("2400 "), std::string("\t2400"),
        std::string("\"2400"), std::string("a,b"), std::string("a\rb"), std::string("a\nb"),
        std::string("a\0b", 3)}) {
    EXPECT_FALSE(plain_line(text)) << ::testing::PrintToString(text);
  }
  std::mt19937 random(1200);
  const std::string alphabet = std::string("ab1 \t\",\r\n") + '\0';
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 6)(random);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const bool given_back = !text.empty() && rule_items(text + "\r\n") == Items{text};
    ASSERT_EQ(plain_line(text), given_back) << ::testing::PrintToString(text);
  }
}

// Ordinary lines, which end in CR LF, among which something else stands now and then: each
// byte that the rules treat in a way of their own, in every place of a block, and lines
// longer than a block.
TEST(ItemReader, AgreesWithTheRulesOnOrdinaryLinesWithOthersAmongThem) {
  std::mt19937 random(1997);
  const std::vector<std::string> lines = {"2400", "14400", "local", "9600", "", "33600x"};
  // The run of 150 sevens is longer than a block and than the two smaller buffers below. A mark
  // makes the rest of the text unreadable, for the oracle as well.
  const std::vector<std::string> others = {
      " ",  "\t",   "\"",     ",",    std::string(1, '\0'), "\r",
      "\n", "\n\r", "\r\r\n", "\x1a", std::string(150, '7')};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 120)(random);
    // Drawn once for each text: at 1 every line gets something inserted, at 60 about one line in
    // sixty.
    const std::size_t rare = 1 + random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
      std::string line = lines[random() % lines.size()];
      if (random() % rare == 0)
        line.insert(random() % (line.size() + 1), others[random() % others.size()]);
      text += line + "\r\n";
    }
    // Takes the last LF away from one text in four, so that it ends in a lone CR, which is still a
    // line end.
    if (random() % 4 == 0 && !text.empty()) text.pop_back();
    const Items expected = rule_items(text);
    for (const std::size_t buffer : {std::size_t{65}, std::size_t{130}, std::size_t{1} << 16}) {
      ASSERT_EQ(scanned_items_of(text, buffer, true), expected) << ::testing::PrintToString(text);
    }
  }
}

// The items at which skip_items_without stops, each then read by the full rules: they are
// items of the text in their order, and among them is every item that holds a pair.
TEST(ItemReader, SkipsOnlyItemsThatHoldNoPair) {
  // The bytes pair up by position: 'n' with ':' and 'l' with ')'. "n)" and "l:" are no pairs.
  const block_kernels::BytePairs pairs{{'n', 'l'}, {':', ')'}};
  // Looks at the finished item, from which NUL bytes are gone. An 'n', a NUL and a ':' in the text
  // therefore count as a pair, and the reader must not skip that item.
  const auto holds_pair = [](const std::string& item) {
    return item.find("n:") != std::string::npos || item.find("l)") != std::string::npos;
  };
  std::mt19937 random(1234);
  const std::string alphabet = std::string("ab n:l) \t\",\r\n\r\n") + '\0' + "\x1a";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 500)(random);
    for (std::size_t i = 0; i < length; ++i) {
      std::size_t pick = random() % alphabet.size();
      // Thins out quotes and NUL bytes to one in eight; an unclosed quote would take in the whole
      // rest of the text.
      if ((alphabet[pick] == '"' || alphabet[pick] == '\0') && random() % 8 != 0) pick = 0;
      if (alphabet[pick] == '\x1a' && random() % 8 != 0) pick = 1;
      text += alphabet[pick];
    }
    const Items all = rule_items(text);
    for (const std::size_t buffer : {std::size_t{5}, std::size_t{64}, std::size_t{1} << 16}) {
      TextSource source(text);
      ItemReader reader(source, buffer);
      Items read;
      std::string item;
      // A true result leaves the reader in front of an item that is still unread, so read_item has
      // to take it before the next skip.
      while (reader.skip_items_without(pairs)) {
        reader.read_item(item);
        read.push_back(item);
      }
      // Walks through `all` once, looking for each item read from where the last match ended. With
      // all = {a, b, a}, reading {a, a} passes, while {b, b} runs out of items and fails.
      std::size_t at = 0;
      for (const std::string& each : read) {
        while (at < all.size() && all[at] != each) ++at;
        ASSERT_LT(at, all.size()) << ::testing::PrintToString(text) << " buffer " << buffer;
        ++at;
      }
      // The reader may also stop at items without a pair. As the items read are known to be items
      // of the text in order, equal counts mean that none holding a pair was skipped.
      EXPECT_EQ(std::count_if(read.begin(), read.end(), holds_pair),
                std::count_if(all.begin(), all.end(), holds_pair))
          << ::testing::PrintToString(text) << " buffer " << buffer;
    }
    if (HasFatalFailure()) return;
  }
}

// "3 rows" ends at the blank and leaves "rows" for the next read. In "2 , x" the blanks and the
// comma go with the 2; otherwise the next read would give an empty item instead of "x". "12abc"
// shows that the item need not be a number.
TEST(ItemReader, NumberItemEndsAtABlankAndTakesTheCommaBehindIt) {
  TextSource source("3 rows\r\n2 , x\r\n12abc\r\n");
  ItemReader reader(source, 4);
  std::string item;
  EXPECT_EQ(reader.read_number_item(item), ItemEnd::blank);
  EXPECT_EQ(item, "3");
  reader.read_item(item);
  EXPECT_EQ(item, "rows");
  reader.read_number_item(item);
  EXPECT_EQ(item, "2");
  reader.read_item(item);
  EXPECT_EQ(item, "x");
  EXPECT_EQ(reader.read_number_item(item), ItemEnd::line_end);
  EXPECT_EQ(item, "12abc");
  EXPECT_TRUE(reader.at_end());
}

// What ends a number item that a blank ends: what stands behind the blanks, so that a
// reader can tell an item alone on its line from one that shares it.
TEST(ItemReader, NumberItemEndedByABlankTellsWhatFollowedIt) {
  struct Row {
    std::string text;
    ItemEnd end;
    std::string next;  // the item read after it, if any
  };
  const Row rows[] = {
      {"1 rows\r\nx\r\n", ItemEnd::blank, "rows"}, {"1   , x\r\n", ItemEnd::comma, "x"},
      {"1  \r\nx\r\n", ItemEnd::line_end, "x"},    {"1 \nx\n", ItemEnd::line_end, "x"},
      {"1 \n\rx\n", ItemEnd::line_end, "x"},       {"1   ", ItemEnd::end_of_text, ""},
  };
  for (const Row& row : rows) {
    for (const std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
      TextSource source(row.text);
      ItemReader reader(source, buffer);
      std::string item;
      EXPECT_EQ(reader.read_number_item(item), row.end)
          << ::testing::PrintToString(row.text) << " buffer " << buffer;
      EXPECT_EQ(item, "1");
      if (row.next.empty()) {
        EXPECT_TRUE(reader.at_end());
        continue;
      }
      reader.read_item(item);
      EXPECT_EQ(item, row.next) << ::testing::PrintToString(row.text) << " buffer " << buffer;
    }
  }
}

// Of a number item the first `kept` characters are kept, counted behind the tabs at its start
// (which are no part of it), in whatever pieces the buffer hands it over.
TEST(ItemReader, NumberItemKeepsItsFirstCharactersBehindItsLeadingTabs) {
  const struct {
    std::string text;
    std::string kept;
  } rows[] = {
      {std::string(9, '\t') + "2\r\n", "2"},
      {"\t12345\r\n", "123"},
      {std::string("\t\t\0\t1\t2345 x", 12), "1\t2"},
      {std::string(70, '\t') + "9876", "987"},
  };
  for (const auto& row : rows) {
    for (const std::size_t buffer : {std::size_t{1}, std::size_t{4}, std::size_t{64}}) {
      TextSource source(row.text);
      ItemReader reader(source, buffer);
      std::string item;
      reader.read_number_item(item, 3);
      EXPECT_EQ(item, row.kept) << ::testing::PrintToString(row.text) << " buffer " << buffer;
    }
  }
}

// The item ends at the comma and keeps its opening quote, where read_item would give 5,6 as one
// item.
TEST(ItemReader, NumberItemTreatsQuotesAsCharacters) {
  TextSource source("\"5,6\"");
  ItemReader reader(source);
  std::string item;
  EXPECT_EQ(reader.read_number_item(item), ItemEnd::comma);
  EXPECT_EQ(item, "\"5");
}

class FailingSource final : public ByteSource {
 public:
  Outcome<std::size_t> read(char*, std::size_t) override { return Failure{"the disk is gone"}; }
};

TEST(ItemReader, AFailedReadIsReportedOnceWithItsReasonAndEndsTheText) {
  FailingSource source;
  ItemReader reader(source);
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.take_failure(), "the disk is gone");
  EXPECT_FALSE(reader.take_failure());
  EXPECT_TRUE(reader.at_end());
}

// A UTF-8 byte-order mark at the very start of a file, as some editors write one, is not
// part of its text: a quoted first item stays one item. Anywhere else its bytes are text.
TEST(ItemReader, PassesOverAByteOrderMarkAtTheStartOfAFile) {
  // These cases stand apart from kReaderCases because rule_items has no rule for the byte-order
  // mark. Only one whole mark is passed over: of two, the second is text, and so are its first
  // bytes when the rest does not follow.
  const ReaderCase cases[] = {
      {"at_the_start", "\xEF\xBB\xBF\"Modem BBS, Kiel\"\r\n2400", {"Modem BBS, Kiel", "2400"}},
      {"alone", "\xEF\xBB\xBF", {}},
      {"before_a_mark",
       "\xEF\xBB\xBF\x1a"
       "2400",
       {}},
      {"later_on",
       "a\r\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"twice",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "b",
       {"\xEF\xBB\xBF"
        "b"}},
      {"part_of_one",
       "\xEF\xBB"
       "x",
       {"\xEF\xBB"
        "x"}},
      {"part_of_one_alone", "\xEF", {"\xEF"}},
  };
  for (const ReaderCase& c : cases) {
    // Buffers of 1 and 2 split the three bytes of the mark between reads, 3 holds just the mark,
    // and 4 one byte more.
    for (const std::size_t buffer :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{1} << 16}) {
      EXPECT_EQ(items_of(c.text, buffer), c.items) << c.name << ", buffer of " << buffer;
      EXPECT_EQ(scanned_items_of(c.text, buffer, true), c.items)
          << c.name << ", buffer of " << buffer;
    }
  }
}

// A comma behind the item already counts as more, even with nothing after it: "YES," is refused,
// while "YES" with blanks around it is accepted. An empty line is accepted as an empty item. For
// refused answers `item` is not compared.
TEST(SingleItem, AcceptsOneItemAndRefusesMore) {
  struct Answer {
    std::string typed;
    bool accepted;
    std::string item;
  };
  const Answer answers[] = {
      {"YES", true, "YES"},
      {"  YES  ", true, "YES"},
      {"\"YES\"", true, "YES"},
      {" \"YES\"  ", true, "YES"},
      {"", true, ""},
      {"   ", true, ""},
      {"yes", true, "yes"},
      {"YES.", true, "YES."},
      {"\t y", true, " y"},
      {"\"YES", true, "YES"},
      {"YES,", false, ""},
      {"YES, NO", false, ""},
      {"\"YES\",", false, ""},
      {"\"YES\" x", false, ""},
      {",", false, ""},
      // A typed line has no end-of-file mark and no byte-order mark.
      {"YES\x1a", true, "YES\x1a"},
      {"YES\x1aNO", true, "YES\x1aNO"},
      {"YES\x1a,NO", false, ""},
      {"\xEF\xBB\xBFYES", true, "\xEF\xBB\xBFYES"},
  };
  for (const Answer& a : answers) {
    const auto item = single_item(a.typed);
    EXPECT_EQ(item.has_value(), a.accepted) << a.typed;
    // A failed EXPECT_EQ does not end the test, so the optional is checked again before it is
    // read.
    if (a.accepted && item) {
      EXPECT_EQ(*item, a.item) << a.typed;
    }
  }
}

}  // namespace
}  // namespace qlx
