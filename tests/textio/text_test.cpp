/*
 * Checks the small text helpers for commands and searches, and the date and time texts made from a
 * clock reading.
 */
#include <gtest/gtest.h>

#include "textio/clock.hpp"
#include "textio/text.hpp"

namespace qlx {
namespace {

// Only leading blanks are dropped: a trailing blank stays, and a leading tab counts as part of the
// word.
TEST(CommandWord, FromFirstNonBlankInCapitals) {
  EXPECT_EQ(command_word("get"), "GET");
  EXPECT_EQ(command_word("  Get"), "GET");
  EXPECT_EQ(command_word("GET "), "GET ");
  EXPECT_EQ(command_word("get x"), "GET X");
  EXPECT_EQ(command_word(""), "");
  EXPECT_EQ(command_word("   "), "");
  EXPECT_EQ(command_word("\tchk"), "\tCHK");
}

TEST(UpperCase, OnlyLettersAToZ) {
  EXPECT_EQ(upper_case("local 2400"), "LOCAL 2400");
  EXPECT_EQ(upper_case("\x81\xe1z{"), "\x81\xe1Z{");
}

TEST(FindText, PositionFromOneOrZero) {
  // Six characters precede the match, so counting from one gives 7; 0 is left to mean not found.
  EXPECT_EQ(find_text("12:00 Login: x", "Login:"), 7u);
  EXPECT_EQ(find_text("12:00 login: x", "Login:"), 0u);
  EXPECT_EQ(find_text("", "a"), 0u);
}

TEST(ClockTexts, DateAndRoundedTime) {
  // The fields run from year down to hundredths of a second. From 50 hundredths the time rounds
  // up, carrying into minutes and hours, but the date does not follow: the last half second of a
  // day reads 24:00:00 on the same date.
  const ClockReading morning{1997, 3, 5, 9, 7, 3, 49};
  EXPECT_EQ(clock_date(morning), "03-05-1997");
  EXPECT_EQ(day_month_year(morning), "05.03.1997");
  EXPECT_EQ(clock_time(morning), "09:07:03");
  EXPECT_EQ(clock_time({1997, 3, 5, 9, 7, 3, 50}), "09:07:04");
  EXPECT_EQ(clock_time({1997, 3, 5, 10, 59, 59, 50}), "11:00:00");
  EXPECT_EQ(clock_hours_minutes({1997, 3, 5, 10, 59, 59, 50}), "11:00");
  const ClockReading last_half_second{1997, 3, 5, 23, 59, 59, 99};
  EXPECT_EQ(clock_time(last_half_second), "24:00:00");
  EXPECT_EQ(day_month_year(last_half_second), "05.03.1997");
}

}  // namespace
}  // namespace qlx
