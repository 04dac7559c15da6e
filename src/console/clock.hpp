// The system clock and its texts.
#pragma once

#include <string>

namespace qlx {

struct ClockReading {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() = 0;
};

class SystemClock final : public Clock {
 public:
  ClockReading now() override;
};

// "hh:mm:ss", the seconds counted up from 50 hundredths on; the hours are not wrapped, so
// the last half second before midnight reads 24:00:00.
std::string clock_time(const ClockReading& reading);
// The first five characters of the clock time.
std::string clock_hours_minutes(const ClockReading& reading);
// "dd.mm.yyyy", the form of the date_string.
std::string day_month_year(const ClockReading& reading);

}  // namespace qlx
