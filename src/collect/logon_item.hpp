// What one item of a board's log says about a logon: a local logon, a logon with a speed,
// a logon line that is dropped, or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/block_kernels.hpp"
#include "text/leading_number.hpp"

namespace qlx {

// The value of the decimal digits at positions 10 and beyond of `text`, all joined into one
// number, stored in 32 bits; 0 when there is none. A run of 40 or more significant digits
// lies beyond the 32-bit range and gives the largest 32-bit value.
float logon_speed(std::string_view text);

// The digits of a text joined into one number, taken piece by piece in bounded memory.
class DigitRun {
 public:
  void feed(std::string_view piece);
  float value() const;

 private:
  // A whole number of this many significant digits is at least 1E+39, beyond the 32-bit
  // range.
  static constexpr std::size_t kBeyondRange = 40;

  std::array<char, kBeyondRange> significant_;  // from the first non-zero digit on
  std::size_t count_ = 0;
};

enum class LogonKind {
  none,     // not a logon line
  local,    // holds "(local)"
  speed,    // holds "Login:" and begins with a digit, or with a number that is not 0
  dropped,  // holds "Login:" but begins with no number, or with a 0 not written as a digit
};

struct Logon {
  LogonKind kind = LogonKind::none;
  float speed = 0.0f;  // for LogonKind::speed
};

// The pairs of bytes that end the two texts of a logon, "(local)" and "Login:": an item
// that holds neither pair holds no logon.
inline constexpr block_kernels::BytePairs kLogonTextEnds{{'l', 'n'}, {')', ':'}};

// The logon in one item: "(local)" is looked for first, then "Login:", both with their
// letter case. A "Login:" item that does not begin with a number is no logon and is
// dropped: one whose leading value is 0 and whose first character is not a digit (a
// letter, or "-0"). An item that begins with a digit is a logon even when its leading
// value is 0, as a time of day in the hour after midnight gives (00:15:40).
Logon examine_item(std::string_view item);

// examine_item for an item that arrives in pieces: it keeps only what the examination
// needs, however long the item is.
class LogonScan {
 public:
  void feed(std::string_view piece);
  Logon result() const;

 private:
  static constexpr std::size_t kTail = 6;  // one less than the longer text looked for

  bool local_ = false;
  bool login_ = false;
  std::uint64_t length_ = 0;  // characters fed so far
  bool digit_first_ = false;  // the first character is a digit
  char tail_[kTail] = {};     // the last characters fed, up to kTail
  std::size_t tail_size_ = 0;
  LeadingNumber leading_;
  DigitRun digits_;
};

}  // namespace qlx
