// Counting every active class in one pass, and the figures of the rows and the summary.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "bulletin/bulletin_files.hpp"
#include "bulletin/class_counting.hpp"
#include "bulletin/key_counts.hpp"
#include "bulletin/summary.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"
#include "support/told_steps.hpp"
#include "text/cp437.hpp"

namespace qlx {
namespace {

using test::ScratchDirectory;
using test::TestRun;
using test::write_file;

TEST(KeyCounts, CountsEachKeyAndEveryItem) {
  const KeyLookup keys({"2400", "", "a long speed key", "local", "2400"});
  KeyCounts counts(keys);
  KeyCounts::Counter count(counts);
  for (const char* item : {"2400", "local", "", "2400", "24000", "a long speed key",
                           "a long speed keys", "2400", "LOCAL"}) {
    count(item);
  }
  counts.count_other();
  EXPECT_EQ(counts.counted(keys.find("2400")), 3u);
  EXPECT_EQ(counts.counted(keys.find("")), 1u);
  EXPECT_EQ(counts.counted(keys.find("a long speed key")), 1u);
  EXPECT_EQ(counts.counted(keys.find("local")), 1u);
  EXPECT_EQ(counts.seen(), 10u);
}

// An item in the read buffer is looked up by the eight bytes from its start, of which only
// its own count: what follows it in the buffer does not matter.
TEST(KeyCounts, AnItemInTheBufferIsCountedByItsOwnBytes) {
  const KeyLookup keys({"2400", "24", "", "local"});
  KeyCounts counts(keys);
  KeyCounts::Counter count(counts);
  // Eight bytes behind the start of every item can be read, as in the reader's buffer.
  const std::string buffer = "2400\r\n24000\r\nlocal,\r\n" + std::string(8, 'x');
  const std::string_view text(buffer);
  for (const std::string_view item : {text.substr(0, 4), text.substr(0, 2), text.substr(6, 5),
                                      text.substr(6, 2), text.substr(13, 5), text.substr(19, 0)}) {
    count.count_in_buffer(item);
  }
  EXPECT_EQ(counts.counted(keys.find("2400")), 1u);
  EXPECT_EQ(counts.counted(keys.find("24")), 2u);
  EXPECT_EQ(counts.counted(keys.find("local")), 1u);
  EXPECT_EQ(counts.counted(keys.find("")), 1u);
  EXPECT_EQ(counts.seen(), 6u);
}

// The counts of one pass over all keys are those of one pass per key, as the items are
// read one by one with read_item, on a file whose items need every rule of the reader.
TEST(CountItems, OnePassCountsWhatAPassPerKeyCounts) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "2400\r\nlocal\r\n14400\n" + std::string(i % 7 == 0 ? " 2400 \r\n" : "9600\r");
    text += i % 11 == 0 ? "\"2400\"\r\n2400,local,\r\n\t9600\r\n9600\t\r\n\r\n" : "LOCAL\r\n";
    text += i % 13 == 0 ? std::string(
                              "24\0"
                              "00\r\n",
                              7)
                        : "02400\n\r";
  }
  text +=
      "2400\x1a"
      "9600\r\n";  // nothing after the end-of-file mark is read
  const ScratchDirectory dir;
  write_file(dir.path() / "SPEEDATA.TXT", text);
  const std::vector<std::string> keys_of_slots = {"2400", "local",  "9600",  "",   "14400",
                                                  "2400", "9600\t", "LOCAL", "24", "00"};

  TestRun t;
  const KeyLookup keys(keys_of_slots);
  KeyCounts counted(keys);
  test::ToldSteps told;
  InFile file(t.run.files, &told);
  file.open(dir / "SPEEDATA.TXT");
  const ItemCounts counts = count_items(file, counted);
  EXPECT_FALSE(counts.failed);
  EXPECT_TRUE(told.steps.empty());

  for (std::size_t slot = 0; slot < keys_of_slots.size(); ++slot) {
    InFile pass(t.run.files);
    pass.open(dir / "SPEEDATA.TXT");
    std::uint64_t equal = 0;
    std::uint64_t items = 0;
    while (!pass.at_end()) {
      if (pass.read_item() == keys_of_slots[slot]) ++equal;
      ++items;
    }
    EXPECT_EQ(counted.counted(keys.find(keys_of_slots[slot])), equal)
        << "key [" << keys_of_slots[slot] << "]";
    EXPECT_EQ(counts.items, items);
  }
  EXPECT_GT(counted.counted(keys.find("2400")), 400u);
  EXPECT_GT(counted.counted(keys.find("")), 0u);  // the empty lines
}

// Counts the items of `text` as a SPEEDATA.TXT with count_items, and checks the counts
// against reading every item in order with read_item; the counts of count_items.
std::vector<std::uint64_t> counts_match_reading_in_order(
    const std::string& text, const std::vector<std::string>& keys_of_slots) {
  const ScratchDirectory dir;
  write_file(dir.path() / "SPEEDATA.TXT", text);
  TestRun t;
  const KeyLookup keys(keys_of_slots);
  KeyCounts counted_keys(keys);
  InFile file(t.run.files);
  file.open(dir / "SPEEDATA.TXT");
  const ItemCounts counts = count_items(file, counted_keys);
  EXPECT_FALSE(counts.failed);

  std::vector<std::uint64_t> equal(keys_of_slots.size());
  std::uint64_t items = 0;
  InFile pass(t.run.files);
  pass.open(dir / "SPEEDATA.TXT");
  while (!pass.at_end()) {
    const std::string item = pass.read_item();
    for (std::size_t slot = 0; slot < keys_of_slots.size(); ++slot) {
      if (item == keys_of_slots[slot]) ++equal[slot];
    }
    ++items;
  }
  EXPECT_EQ(counts.items, items);
  std::vector<std::uint64_t> counted;
  for (std::size_t slot = 0; slot < keys_of_slots.size(); ++slot) {
    counted.push_back(counted_keys.counted(keys.find(keys_of_slots[slot])));
    EXPECT_EQ(counted.back(), equal[slot]) << "key [" << keys_of_slots[slot] << "]";
  }
  return counted;
}

// Items longer than the read buffer come in pieces, of which no more is kept than the
// longest key has: the counts are those of reading every item whole.
TEST(CountItems, ItemsLongerThanTheReadBufferCountAsWholeItems) {
  const std::string longer(100000, '0');
  const std::string key = "a speed key of some length";
  std::string text;
  for (std::size_t i = 0; i < 4; ++i) {
    text += "2400\r\n2400" + longer + "\r\n" + key + "\r\n" + key + longer + ",";
    text += "\"" + key + "\"\r\n\"" + longer + "\r\n" + longer + "\"\r\n\t\t" + longer + "  \r\n";
    text += std::string(i, ' ') + "2400" + std::string(i, ' ') + "\r\n";
  }
  const std::vector<std::uint64_t> counted =
      counts_match_reading_in_order(text, {"2400", key, "", "0"});
  EXPECT_EQ(counted[0], 8u);
  EXPECT_EQ(counted[1], 8u);
}

// On a file of many read buffers, with a quote and an end-of-file mark late in it, the
// counts are those of reading every item in order.
TEST(CountItems, AFileOfManyBuffersGivesTheCountsOfReadingInOrder) {
  std::mt19937 random(2026);
  const std::vector<std::string> pieces = {"2400",   "33600", "local", "9600", " 2400", "2400 ",
                                           "\t9600", ",",     "\r\n",  "\r",   "\n",    "\n\r",
                                           "",       "LOCAL", "x",     "300"};
  for (const int round : {0, 1, 2}) {
    std::string text;
    while (text.size() < 3000000) {
      text += pieces[random() % pieces.size()];
      text += random() % 2 == 0 ? "\r\n" : "";
      if (round == 1 && text.size() > 2000000 && text.size() < 2000010) text += "\"9600\r\n2400\"";
      if (round == 2 && text.size() > 2500000 && text.size() < 2500010) text += "\x1a";
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<std::uint64_t> counted =
        counts_match_reading_in_order(text, {"2400", "local", "9600", "", "300", "x"});
    EXPECT_GT(counted[0], 50000u);
  }
}

TEST(CountItems, AFileThatIsNotOpenFailsAndCountsNothing) {
  TestRun t;
  const KeyLookup keys({"2400"});
  KeyCounts counted(keys);
  test::ToldSteps told;
  InFile file(t.run.files, &told);
  file.open("no such file");
  const ItemCounts counts = count_items(file, counted);
  EXPECT_TRUE(counts.failed);
  EXPECT_EQ(counts.items, 0u);
  EXPECT_FALSE(told.steps.empty());
}

// A read that fails part way ends the pass: what was read before stays counted, and the
// empty item that the failing read hands on is not counted as an item of the file.
TEST(CountItems, AReadThatFailsPartWayEndsThePass) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "2400\r\n";  // 120000 bytes: two reads and the end
  const ScratchDirectory dir;
  write_file(dir.path() / "SPEEDATA.TXT", text);
  const std::string read = "read " + (dir / "SPEEDATA.TXT");
  for (const int failing : {1, 2}) {  // the first read, or the second
    test::StepFileSystem files({read, failing});
    TestRun t({}, files);
    const KeyLookup keys({"2400", ""});
    KeyCounts counted(keys);
    InFile file(t.run.files);
    file.open(dir / "SPEEDATA.TXT");
    const ItemCounts counts = count_items(file, counted);
    EXPECT_TRUE(counts.failed) << failing;
    EXPECT_EQ(counted.counted(0), counts.items) << failing;
    EXPECT_EQ(counted.counted(1), 0u) << failing;
    EXPECT_LT(counts.items, 20000u) << failing;
    if (failing == 2) {
      EXPECT_GE(counts.items, 65536u / 6) << failing;
    }
  }
}

TEST(FloatCount, StepsAsA32BitFloatIncreasedByOne) {
  float stepped = float_count(16777200);
  EXPECT_EQ(stepped, 16777200.0f);
  for (std::uint64_t count = 16777201; count < 16777240; ++count) {
    stepped += 1.0f;
    EXPECT_EQ(float_count(count), stepped) << count;
  }
  EXPECT_EQ(float_count(16777216), 16777216.0f);
  EXPECT_EQ(float_count(16777217), 16777216.0f);
  EXPECT_EQ(float_count(std::uint64_t{1} << 40), 16777216.0f);
  EXPECT_EQ(float_count(0), 0.0f);
}

TEST(RowFigures, PercentageBarAndHalfGlyph) {
  struct Row {
    float count, total;
    const char* count_text;
    float percentage;
    int bar;
    std::string_view half;
  };
  const Row rows[] = {
      {1, 400, " 1", 0.25f, 0, ""},               // below 0.5: no glyph at all
      {2, 400, " 2", 0.5f, 0, kLeftHalf},         // exactly 0.5
      {1, 100, " 1", 1.0f, 0, kLeftHalf},         // exactly 1
      {3, 200, " 3", 1.5f, 0, kLeftHalf},         // exactly 1.5
      {249, 250, " 249", 99.6f, 49, kFullBlock},  // a remainder above 1.5
      {1, 250, " 1", 0.4f, 0, ""},
      {7, 7, " 7", 100.0f, 50, ""},
      {3, 20, " 3", 15.0f, 7, kLeftHalf},
      {387, 400, " 387", 96.75f, 48, kLeftHalf},
      {1, 3, " 1", 100.0f / 3.0f, 16, kLeftHalf},
      {2, 3, " 2", 200.0f / 3.0f, 33, kLeftHalf},
      {10000000, 12345678, " 1E+07", 100.0f * 10000000.0f / 12345678.0f, 40, kLeftHalf},
  };
  for (const Row& row : rows) {
    const RowFigures figures = row_figures(row.count, row.total);
    EXPECT_EQ(figures.count_text, row.count_text) << row.count << " of " << row.total;
    EXPECT_EQ(figures.percentage, row.percentage) << row.count << " of " << row.total;
    EXPECT_EQ(figures.bar_length, row.bar) << row.count << " of " << row.total;
    EXPECT_EQ(figures.half_glyph, row.half) << row.count << " of " << row.total;
  }
}

TEST(SummaryColumn, CentresWithHalvesGoingToTheEvenColumn) {
  struct Row {
    long centre;
    std::size_t length;
    long column;
  };
  const Row rows[] = {{41, 61, 10}, {41, 63, 10}, {50, 61, 20}, {41, 62, 10}, {50, 62, 19},
                      {41, 74, 4},  {50, 74, 13}, {41, 76, 3},  {41, 77, 2},  {41, 0, 41},
                      {41, 57, 12}, {50, 57, 22}, {41, 78, 2},  {41, 92, -5}};
  for (const Row& row : rows) {
    EXPECT_EQ(summary_column(row.centre, row.length), row.column)
        << row.centre << " - " << row.length << " / 2";
  }
}

}  // namespace
}  // namespace qlx
