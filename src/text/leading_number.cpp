#include "text/leading_number.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace qlx {
namespace {

constexpr std::size_t kKeptDigits = 800;
constexpr long kExponentLimit = 100000;

bool ignored_in_number(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_exponent_mark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

}  // namespace

double leading_value(std::string_view text) {
  LeadingNumber number;
  number.feed(text);
  return number.value();
}

void LeadingNumber::mantissa_digit(char c) {
  digits_ = true;
  if (c != '0' && !nonzero_) nonzero_ = true;
  if (!nonzero_) {
    if (point_) ++zeros_after_point_;
    return;
  }
  if (!point_) ++whole_digits_;
  if (significant_.size() < kKeptDigits) {
    significant_ += c;
  } else if (c != '0') {
    sticky_ = true;
  }
}

void LeadingNumber::feed(std::string_view piece) {
  for (const char c : piece) {
    if (step_ == Step::ended) return;
    if (ignored_in_number(c)) continue;
    switch (step_) {
      case Step::sign:
        step_ = Step::mantissa;
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          continue;
        }
        [[fallthrough]];
      case Step::mantissa:
        if (is_digit(c)) {
          mantissa_digit(c);
        } else if (c == '.' && !point_) {
          point_ = true;
        } else {
          step_ = nonzero_ && is_exponent_mark(c) ? Step::exponent_sign : Step::ended;
        }
        continue;
      case Step::exponent_sign:
        step_ = Step::exponent;
        if (c == '+' || c == '-') {
          exponent_negative_ = c == '-';
          continue;
        }
        [[fallthrough]];
      case Step::exponent:
        if (!is_digit(c)) {
          step_ = Step::ended;
          continue;
        }
        exponent_digits_ = true;
        if (exponent_ < kExponentLimit) exponent_ = exponent_ * 10 + (c - '0');
        continue;
      case Step::ended:
        return;
    }
  }
}

double LeadingNumber::value() const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (!digits_) return 0.0;
  if (!nonzero_) return negative_ ? -0.0 : 0.0;
  // The value is 0.ddd times ten to the power `power`, with ddd the significant digits; a
  // power far out of range decides the value without a conversion.
  long exponent = 0;
  if (exponent_digits_) exponent = exponent_negative_ ? -exponent_ : exponent_;
  const std::int64_t power = (whole_digits_ > 0 ? whole_digits_ : -zeros_after_point_) + exponent;
  if (power > 400) return negative_ ? -kInfinity : kInfinity;
  if (power < -400) return negative_ ? -0.0 : 0.0;
  // With a last 1 standing for the digits not kept when one of them is not 0.
  std::string number = "0." + significant_;
  if (sticky_) number += '1';
  number += 'e';
  number += std::to_string(power);
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) value = power > 0 ? kInfinity : 0.0;
  return negative_ ? -value : value;
}

bool LeadingNumber::is_zero() const {
  if (!nonzero_) return true;
  // A non-zero digit and no exponent: the value is at least 1E-300, or it is infinite.
  if (!exponent_digits_ && zeros_after_point_ < 300) return false;
  return value() == 0.0;
}

}  // namespace qlx
