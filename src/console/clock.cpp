/*
 * Turns the platform's moment into a local calendar reading and formats readings as zero-padded
 * texts.
 */
#include "console/clock.hpp"

#include <algorithm>
#include <ctime>

#include "platform/platform.hpp"

namespace qlx {
namespace {

std::string two_digits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

std::string four_digits(int value) {
  std::string text = std::to_string(value);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

}  // namespace

ClockReading SystemClock::now() {
  const platform::Moment moment = platform::moment_now();
  const std::tm parts = platform::local_calendar(moment.seconds);
  // tm_year counts from 1900 and tm_mon from 0. A leap second, 60, is held at 59; 999 milliseconds
  // give 99 hundredths.
  return ClockReading{parts.tm_year + 1900,
                      parts.tm_mon + 1,
                      parts.tm_mday,
                      parts.tm_hour,
                      parts.tm_min,
                      std::min(parts.tm_sec, 59),
                      std::clamp(moment.milliseconds, 0, 999) / 10};
}

std::string clock_time(const ClockReading& reading) {
  // Rounding up carries through: 09:59:59 with 50 hundredths makes 60 seconds, then 60 minutes,
  // and reads 10:00:00.
  int seconds = reading.second + (reading.hundredths >= 50 ? 1 : 0);
  int minutes = reading.minute + seconds / 60;
  seconds %= 60;
  const int hours = reading.hour + minutes / 60;
  minutes %= 60;
  return two_digits(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds);
}

std::string clock_hours_minutes(const ClockReading& reading) {
  // Cut from the rounded time, so 12:34:59 with 50 hundredths reads 12:35.
  return clock_time(reading).substr(0, 5);
}

std::string day_month_year(const ClockReading& reading) {
  return two_digits(reading.day) + "." + two_digits(reading.month) + "." +
         four_digits(reading.year);
}

}  // namespace qlx
