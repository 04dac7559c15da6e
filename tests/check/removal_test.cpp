// The removal passes, against a plain version that numbers the copy and makes every pass
// through the disk, one after the other.
#include "check/removal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "check/check.hpp"
#include "support/scratch.hpp"
#include "support/test_run.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

using test::read_file;
using test::ScratchDirectory;
using test::TestRun;
using test::write_file;

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// The plain version: every step a full pass over a file on disk. A byte-order mark is no
// part of the text at the start of the copy only: the files the steps write hold the items'
// text, and are read as such.
std::string passes_one_by_one(const std::string& copy, const std::vector<std::string>& keys,
                              bool numbered) {
  const ScratchDirectory dir;
  const std::string file = dir / "COPY";
  const std::string scratch = dir / "SCRATCH";
  write_file(file, copy);
  TestRun t;
  if (numbered) {
    InFile in(t.run.files);
    OutFile out(t.run.files);
    EXPECT_TRUE(in.open(file));
    EXPECT_TRUE(out.open_write(scratch));
    float counter = 0;
    while (!in.at_end()) {
      const std::string item = in.read_item();
      counter += 1;
      out.text("Line " + pattern_text("######", counter) + " - " + item);
      out.line_end();
    }
    in.close();
    out.close();
    std::filesystem::rename(scratch, file);
  }
  bool rewritten = numbered;
  for (const std::string& key : keys) {
    InFile in(t.run.files);
    OutFile out(t.run.files);
    EXPECT_TRUE(in.open(file, rewritten ? TextOrigin::file_part : TextOrigin::file));
    rewritten = true;
    EXPECT_TRUE(out.open_write(scratch));
    while (!in.at_end()) {
      const std::string item = in.read_item();
      const std::string value = !numbered ? item : item.size() < 15 ? "" : item.substr(14);
      if (value == key) continue;
      out.text(item);
      out.line_end();
    }
    in.close();
    out.close();
    std::filesystem::rename(scratch, file);
  }
  return read_file(file);
}

// The check command's own steps on the same copy.
std::string passes_of_the_check(const std::string& copy, const std::vector<std::string>& keys,
                                bool numbered) {
  const ScratchDirectory dir;
  const test::CurrentDirectory here(dir.path());
  write_file("SPEEDATA.CHK", copy);
  TestRun t;
  // The numbering goes with the removal passes; without them it is a pass of its own.
  if (numbered && keys.empty()) {
    InFile in(t.run.files);
    in.open("SPEEDATA.CHK");
    EXPECT_EQ(number_items(t.run, in), std::nullopt);
    std::filesystem::rename("SPEEDATA.TMP", "SPEEDATA.CHK");
  }
  if (!keys.empty()) {
    EXPECT_EQ(remove_keys(t.run, keys, numbered), std::nullopt);
    std::filesystem::rename("SPEEDATA.TMP", "SPEEDATA.CHK");
  }
  return read_file("SPEEDATA.CHK");
}

// Makes a copy readable in a failure message: byte 26 becomes \x1a, and a backslash is doubled so
// that it cannot be taken for an escape.
std::string shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // A plain char may be negative, which would spoil both the range test and the index into the
    // hex digits.
    const auto code = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (code < 32 || code >= 127) {
      static const char* const kHex = "0123456789abcdef";
      text += "\\x";
      text += kHex[code >> 4];
      text += kHex[code & 15];
    } else {
      text += c;
    }
  }
  return text;
}

std::string shown(const std::vector<std::string>& keys) {
  std::string text;
  // The brackets keep an empty key visible, as [].
  for (const std::string& key : keys) text += "[" + shown(key) + "]";
  return text;
}

TEST(RemovalPasses, SmallCasesGiveWhatThePlainVersionGives) {
  struct Row {
    const char* name;
    std::string copy;
    std::vector<std::string> keys;
    bool numbered;
    std::string result;  // the plain version's, written out as a check of it
  };
  const Row rows[] = {
      {"quotes_go_with_the_first_pass",
       "\"2400\"\r\n\" 9600 \"\r\n",
       {"x", "9600"},
       false,
       "2400\r\n"},
      {"quoted_comma_becomes_two_items", "\"2400,9600\"\r\n", {"x", "2400"}, false, "9600\r\n"},
      {"numbered_comma_becomes_two_items",
       "\"2400,9600\"\r\n",
       {"x"},
       true,
       "Line      1 - 2400\r\n9600\r\n"},
      {"second_part_has_no_prefix", "\"2400,9600\"\r\n", {"x", ""}, true, "Line      1 - 2400\r\n"},
      {"tab_and_blank_lose_one_each", "\t 2400\r\n", {"x", "2400"}, false, ""},
      {"tab_then_quote_opens_a_quote",
       "\t\"a\r\n2400\r\nb\"\r\n",
       {"x", "y"},
       false,
       "a\r\n2400\r\nb\r\n"},
      {"quoted_line_ends_split",
       "\"2400\r\n9600\"\r\nlocal\r\n",
       {"local", "9600"},
       false,
       "2400\r\n"},
      {"one_pass_only_keeps_quotes_off", "\"a,b\"\r\n", {"x"}, false, "a,b\r\n"},
      {"empty_numbered_item_loses_its_blank", "\r\n", {"x"}, true, "Line      1 -\r\n"},
      {"passes_in_step_again_behind_a_split_item",
       "\"a,b\"\r\n2400\r\n 9600\r\nlocal\r\n",
       {"x", "a", "2400"},
       false,
       "b\r\n9600\r\nlocal\r\n"},
  };
  for (const Row& row : rows) {
    const std::string plain = passes_one_by_one(row.copy, row.keys, row.numbered);
    EXPECT_EQ(plain, row.result) << row.name;
    EXPECT_EQ(passes_of_the_check(row.copy, row.keys, row.numbered), plain) << row.name;
  }
}

// Copies made of speeds and of every byte that the item reader treats in its own way.
class RandomCopies {
 public:
  // All draws come from this one generator, so the seed and the order of the calls fix the copies.
  // The distributions may give other values with another standard library.
  explicit RandomCopies(std::uint32_t seed) : random_(seed) {}

  std::string copy() {
    static const std::vector<std::string> kSpeeds = {
        "2400", "9600", "local", "LOCAL", "a", "b c", "Line      1 - 2400", "14400"};
    static const std::vector<std::string> kOthers = {
        "", " ", "  ", "\t", ",", "\"", "\"", "\r\n", "\r", "\n", "\n\r", "\t\"", kByteOrderMark};
    const double others = std::array<double, 4>{0.0, 0.03, 0.2, 0.6}[pick(4)];
    std::string text;
    const std::size_t pieces = pick(4) == 0 ? pick(400) : pick(40);
    for (std::size_t i = 0; i < pieces; ++i) {
      if (chance(others)) {
        text += kOthers[pick(kOthers.size())];
        if (chance(0.01)) text += pick(2) == 0 ? std::string(1, '\0') : std::string(1, '\x1a');
      } else {
        text += kSpeeds[pick(kSpeeds.size())];
        text += chance(0.9) ? "\r\n" : ",";
      }
    }
    return text;
  }

  std::vector<std::string> keys() {
    // Keys with commas, line ends or outer blanks can match a quoted item in the first pass, but
    // may no longer do so once the item has been written without quotes.
    static const std::vector<std::string> kKeys = {
        "2400", "9600", "local", "",   "a",     "b c",          " a",
        "a ",   "\ta",  "a,b",   "\"", "14400", "2400\r\n9600", "Line      1 - 2400",
        "LOCAL"};
    // One to six keys, repeats allowed; the list is never empty.
    std::vector<std::string> keys(1 + pick(6));
    for (std::string& key : keys) key = kKeys[pick(kKeys.size())];
    return keys;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  std::size_t pick(std::size_t n) {
    // `n` must be at least 1, as n - 1 would wrap around for 0.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937 random_;
};

TEST(RemovalPasses, RandomCopiesGiveWhatThePlainVersionGives) {
  RandomCopies random(20261222);
  for (int round = 0; round < 3000; ++round) {
    // Copy, keys and numbering are drawn in this order; another order would change the rounds that
    // follow.
    const std::string copy = random.copy();
    const std::vector<std::string> keys = random.keys();
    const bool numbered = random.chance(0.4);
    const std::string plain = passes_one_by_one(copy, keys, numbered);
    // Stops at the first difference, as the message already holds all that is needed to repeat the
    // round.
    ASSERT_EQ(passes_of_the_check(copy, keys, numbered), plain)
        << "round " << round << ", copy \"" << shown(copy) << "\", keys " << shown(keys)
        << (numbered ? ", numbered" : "");
  }
}

TEST(RemovalPasses, ItemsLongerThanTheReadersBuffer) {
  // A quoted item of 200,000 bytes holding line ends and commas, and plain lines around it.
  std::string quoted = "\"";
  for (int i = 0; i < 20000; ++i) quoted += i % 3 == 0 ? "2400\r\n,,," : "9600, ";
  quoted += "\"";
  std::string copy;
  for (int i = 0; i < 5000; ++i) copy += "2400\r\nlocal\r\n";
  // And one without line ends, which reads back as itself, longer than what the passes
  // follow of an item.
  copy += "\"" + std::string(100000, 'y') + "\"\r\n";
  copy += quoted + "\r\n\t\"" + std::string(100000, 'x') + "\r\n";
  for (int i = 0; i < 5000; ++i) copy += "9600\r\n33600\r\n";
  copy += "\"\r\n";
  for (const bool numbered : {false, true}) {
    for (const auto& keys : std::vector<std::vector<std::string>>{
             {"local", "2400", "9600"}, {"x", "", "2400", "", "9600"}, {"9600"}}) {
      EXPECT_EQ(passes_of_the_check(copy, keys, numbered), passes_one_by_one(copy, keys, numbered))
          << shown(keys) << numbered;
    }
  }
}

}  // namespace
}  // namespace qlx
