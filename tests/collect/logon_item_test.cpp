// The examination of one log item, whole and in pieces.
#include "collect/logon_item.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/leading_number.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

// Checks how one log item is judged: which kind of logon it is and which speed its digits give.
// Tables fix the results for chosen items, then random items are compared with a plain restatement
// of the rules. LogonScan, which takes an item in pieces, is in turn held against examine_item on
// the whole item. The value here is what a run of digits beyond the 32-bit range must give.
constexpr float kLargest = std::numeric_limits<float>::max();

TEST(LogonSpeed, JoinsTheDigitsFromTheTenthCharacterOn) {
  struct Case {
    std::string text;
    float speed;
  };
  // Counting starts at index 9, just past "12:34:56 ". In the Node 2 item the digits 2, 17 and
  // 14400 join to 21714400. 16777217 is 2^24 + 1, which a float cannot hold, so it becomes
  // 16777216. A run of 38 nines still fits below about 3.4E+38, and 39 do not.
  const Case cases[] = {
      {"12:34:56 Login: Ann Lee 2400", 2400.0f},
      {"12:34:56 Login: Ann Lee", 0.0f},  // the first nine hold the only digits
      {"123456789", 0.0f},                // nine characters: none looked at
      {"1234567890", 0.0f},               // the tenth is the digit 0
      {"123456789 7", 7.0f},
      {"12:34:56 Node 2 Login: Bo #17 14400", 21714400.0f},  // other fields joined in
      {"12:34:56 Login: x 0 2 4 0 0", 2400.0f},              // leading zeros of the run go
      {"", 0.0f},
      {"12:34:56 Login: 9999999", 9999999.0f},
      {"12:34:56 Login: 16777217", 16777216.0f},  // the nearest 32-bit value
      {"12:34:56 " + std::string(38, '9'), to_single(leading_value(std::string(38, '9')))},
      {"12:34:56 " + std::string(39, '9'), kLargest},  // beyond the 32-bit range
      {"12:34:56 1" + std::string(500, '0'), kLargest},
      {"12:34:56 " + std::string(500, '0') + "300", 300.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logon_speed(c.text), c.speed) << c.text;
  }
  EXPECT_EQ(number_text(logon_speed("12:34:56 " + std::string(60, '7'))), " 3.402823E+38");
}

TEST(ExamineItem, FindsLocalAndSpeedLogonsByTheirTexts) {
  struct Case {
    std::string item;
    LogonKind kind;
    float speed;
  };
  // An item with "Login:" is dropped only if its leading value is 0 and its first character is no
  // digit. So "00:15:00" stays, "-0" goes, and "-3" stays because its value is not 0. "-3 Login:"
  // is exactly nine characters long, so the digits after it join to 123452400.
  const Case cases[] = {
      {"12:34:56 Login: Ann Lee 2400", LogonKind::speed, 2400.0f},
      {"12:34:56 Login: Sysop (local)", LogonKind::local, 0.0f},  // both: local comes first
      {"12:34:56 Sysop on at (local) console", LogonKind::local, 0.0f},
      {"(local)", LogonKind::local, 0.0f},
      {"12:34:56 login: Ann 2400", LogonKind::none, 0.0f},  // letter case counts
      {"12:34:56 Sysop (LOCAL)", LogonKind::none, 0.0f},
      {"12:34:56 Login Ann 2400", LogonKind::none, 0.0f},
      {"00:15:00 Login: Ann 2400", LogonKind::speed, 2400.0f},  // a digit first, value 0
      {"0 Login: x", LogonKind::speed, 0.0f},                   // likewise
      {"-0 Login: Ann 2400", LogonKind::dropped, 0.0f},         // value 0, no digit first
      {"Login: Ann Lee 14400", LogonKind::dropped, 0.0f},       // begins with a letter
      {"12:34:56 Login: Ann Lee", LogonKind::speed, 0.0f},      // kept here, dropped later
      {"7 Login:", LogonKind::speed, 0.0f},                     // shorter than 10
      {"1 2:00:00 Login: x 300", LogonKind::speed, 300.0f},
      {"-3 Login: 12345 2400", LogonKind::speed, 123452400.0f},
      {"12:34:56 Logoff Ann", LogonKind::none, 0.0f},
      {"", LogonKind::none, 0.0f},
  };
  for (const Case& c : cases) {
    const Logon logon = examine_item(c.item);
    EXPECT_EQ(logon.kind, c.kind) << c.item;
    // The speed has a meaning only for this kind, so the table's 0 for the others is not compared.
    if (c.kind == LogonKind::speed) {
      EXPECT_EQ(logon.speed, c.speed) << c.item;
    }
  }
}

// examine_item as the rules state it, step by step, for comparison.
Logon reference_examination(const std::string& item) {
  // This comes before the search for "Login:", so an item with both texts is local.
  if (item.find("(local)") != std::string::npos) return {LogonKind::local};
  if (item.find("Login:") == std::string::npos) return {};
  std::string digits;
  // An item of nine characters or fewer never enters the loop and leaves `digits` empty.
  for (std::size_t i = 9; i < item.size(); ++i) {
    if (item[i] >= '0' && item[i] <= '9') digits += item[i];
  }
  const float speed = to_single(leading_value(digits));
  const bool digit_first = !item.empty() && item[0] >= '0' && item[0] <= '9';
  // Both conditions are needed: the value alone would drop logons in the hour after midnight, and
  // the digit alone would drop an item such as "-3 Login:".
  if (!digit_first && leading_value(item) == 0.0) return {LogonKind::dropped};
  return {LogonKind::speed, speed};
}

// The texts at every place in items of every length up to 70, among near misses.
TEST(ExamineItem, FindsTheTextsWhereverTheyStand) {
  // The fixed seed gives the same items on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(2026);
  const std::vector<std::string> fillers = {
      "n:", "l)", "Login", "(local", "ogin:", "ocal)", "x",
      " ",  "7",  "L",     "(",      ":",     "0",     "12:34:56 "};
  int found = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string item;
    const auto length = std::uniform_int_distribution<std::size_t>(0, 70)(random);
    while (item.size() < length) item += fillers[random() % fillers.size()];
    item.resize(length);
    // Every second round plants a whole text, "Login:" and "(local)" by turns; the others rely on
    // what the fillers happen to form.
    if (round % 2 == 0 && !item.empty()) {
      const std::string text = round % 4 == 0 ? "Login:" : "(local)";
      const std::size_t at = random() % item.size();
      // Cutting back to the length can cut the planted text too: at place 8 of a 10-character item
      // only "Lo" of "Login:" is left, one more near miss.
      item = (item.substr(0, at) + text + item.substr(at)).substr(0, std::max(length, text.size()));
    }
    const Logon expected = reference_examination(item);
    const Logon logon = examine_item(item);
    ASSERT_EQ(logon.kind, expected.kind) << item;
    ASSERT_EQ(logon.speed, expected.speed) << item;
    found += expected.kind != LogonKind::none ? 1 : 0;
  }
  // Guards against a comparison that passes because hardly any item held a logon.
  EXPECT_GT(found, 10000);
}

Logon scan_in_pieces(const std::string& item, std::mt19937& random) {
  LogonScan scan;
  std::size_t at = 0;
  while (at < item.size()) {
    // Pieces of 1 to 12 characters often split the 6 of "Login:" and the 7 of "(local)" between
    // two calls. substr shortens the last piece, and an empty item is never fed at all.
    const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 12)(random);
    scan.feed(std::string_view(item).substr(at, size));
    at += size;
  }
  return scan.result();
}

TEST(LogonScan, InPiecesFindsWhatExamineItemFinds) {
  std::mt19937 random(1997);
  // The halves can join into a whole text, so a match may also be made of two words.
  const std::vector<std::string> words = {"(local)", "Login:", "(loc", "al)", "Log", "in:", "12",
                                          "00",      "7",      ":",    " ",   "x",   "0",   "2400"};
  for (int round = 0; round < 20000; ++round) {
    std::string item;
    const int count = std::uniform_int_distribution<int>(0, 8)(random);
    for (int i = 0; i < count; ++i) item += words[random() % words.size()];
    const Logon whole = examine_item(item);
    const Logon pieced = scan_in_pieces(item, random);
    ASSERT_EQ(pieced.kind, whole.kind) << item;
    ASSERT_EQ(pieced.speed, whole.speed) << item;
  }
}

TEST(LogonScan, TakesAnEnormousItem) {
  LogonScan scan;
  scan.feed("12:34:56 Login: ");
  // A million characters stand between "Login:" and the digits, which also arrive in two calls: 1
  // and fifty zeros make 1E+50, beyond the range.
  for (int i = 0; i < 1000; ++i) scan.feed(std::string(1000, 'z'));
  scan.feed("1");
  scan.feed(std::string(50, '0'));
  EXPECT_EQ(scan.result().kind, LogonKind::speed);
  EXPECT_EQ(scan.result().speed, kLargest);
}

}  // namespace
}  // namespace qlx
