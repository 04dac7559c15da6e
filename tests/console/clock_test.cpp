/*
 * Checks the date and time texts made from a clock reading: 49 hundredths are dropped, 50 round up
 * and carry into minutes and hours, and a carry past 23:59:59 gives 24:00:00 without changing the
 * date.
 */
#include <gtest/gtest.h>

#include "console/clock.hpp"

namespace qlx {
namespace {

TEST(ClockTexts, DateAndRoundedTime) {
  const ClockReading morning{1997, 3, 5, 9, 7, 3, 49};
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
