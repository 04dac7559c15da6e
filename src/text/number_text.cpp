/*
 * Turns 32-bit floats into decimal text, deciding each rounding on digit strings. exact_decimal
 * expands a float into all of its decimal digits, so the later cut to 7 digits or to a pattern's
 * decimals rounds once, on true digits. number_text and pattern_text both replace NaN and
 * infinities first, expand the absolute value, round the digit string and handle the sign apart
 * from it. No function keeps state between calls.
 */
#include "text/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qlx {
namespace {

// A positive value as 0.d1d2d3... times 10 to the power `point`; `digits` has no leading or
// trailing zeros. Zero has no digits.
struct Decimal {
  std::string digits;
  // Counts from the front of the digits, so 120 is "12" with point 3; dropping trailing zeros
  // leaves it valid.
  int point = 0;
};

// Unsigned big number in base 10^9, least significant limb first.
class BigNumber {
 public:
  // Every limb has to stay below 10^9, so the starting value must too; exact_decimal passes a
  // mantissa below 2^24.
  explicit BigNumber(std::uint32_t value) : limbs_{value} {}

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    // A factor may exceed 10^9 (5^13 does), so the carry can need more than one limb. No zero limb
    // is pushed on top, which text() relies on.
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  // Multiplies by base to the power `count`, in steps that keep a limb product in 64 bits.
  void multiply_power(std::uint32_t base, int count, std::uint32_t step_factor, int step) {
    for (; count >= step; count -= step) multiply(step_factor);
    for (; count > 0; --count) multiply(base);
  }

  std::string text() const {
    std::string result = std::to_string(limbs_.back());
    // Lower limbs need the leading zeros that to_string leaves out: a top limb 12 over a limb 5
    // reads 12000000005.
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      result.append(9 - part.size(), '0');
      result += part;
    }
    return result;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

void strip_trailing_zeros(std::string& digits) {
  const std::size_t last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 0 : last + 1);
}

// The exact decimal expansion of a finite value of 0 or more.
Decimal exact_decimal(float value) {
  Decimal result;
  if (value == 0.0f) return result;
  // Whole values below 1e18 fit in 64 bits and need no big number.
  if (value < 1e18f && value == std::floor(value)) {
    result.digits = std::to_string(static_cast<std::uint64_t>(value));
    result.point = static_cast<int>(result.digits.size());
  } else {
    int exponent = 0;
    const float fraction = std::frexp(value, &exponent);
    // A float has at most 24 significant bits, so this scaling loses nothing. For 0.375 the
    // fraction is 0.75 and the exponent -1; halving leaves mantissa 3 and exponent -3, and 3 * 5^3
    // = 375 with point 3 - 3 = 0.
    auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    exponent -= 24;
    // Ends because the value is not zero, so some bit of the mantissa is set.
    while (mantissa % 2 == 0) {
      mantissa /= 2;
      ++exponent;
    }
    BigNumber number(mantissa);
    if (exponent >= 0) {
      number.multiply_power(2, exponent, 1u << 29, 29);
      result.digits = number.text();
      result.point = static_cast<int>(result.digits.size());
    } else {
      // mantissa / 2^n = mantissa * 5^n / 10^n
      number.multiply_power(5, -exponent, 1220703125u, 13);
      result.digits = number.text();
      result.point = static_cast<int>(result.digits.size()) + exponent;
    }
  }
  strip_trailing_zeros(result.digits);
  return result;
}

// Adds one unit in the last place of a digit string; returns true when it grew a digit.
bool increment(std::string& digits) {
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return false;
    }
    *digit = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// Rounds to `count` significant digits, a half going up.
void round_significant(Decimal& number, std::size_t count) {
  if (number.digits.size() <= count) return;
  const bool up = number.digits[count] >= '5';
  number.digits.resize(count);
  // Digits 99999996 with point 8, cut to 7, carry over to 10000000, so the point moves to 9 and
  // stripping leaves "1".
  if (up && increment(number.digits)) ++number.point;
  strip_trailing_zeros(number.digits);
}

// The digits of the value times 10^decimals, rounded to a whole number, a half going up.
std::string scaled_whole_digits(const Decimal& number, int decimals) {
  const int whole_digits = number.point + decimals;
  if (number.digits.empty() || whole_digits < 0) return "0";
  // The scaled value is 0.d1d2..., so its first digit alone decides between 0 and 1.
  if (whole_digits == 0) return number.digits[0] >= '5' ? "1" : "0";
  std::string result = number.digits.substr(0, static_cast<std::size_t>(whole_digits));
  result.append(static_cast<std::size_t>(whole_digits) - result.size(), '0');
  const auto first_dropped = static_cast<std::size_t>(whole_digits);
  if (first_dropped < number.digits.size() && number.digits[first_dropped] >= '5') {
    // A carry into a new digit needs no correction here, since the result is a plain whole number:
    // 9.6 without decimals gives "10".
    increment(result);
  }
  return result;
}

float finite(float value) {
  if (std::isnan(value)) return 0.0f;
  if (std::isinf(value)) return std::copysign(std::numeric_limits<float>::max(), value);
  return value;
}

}  // namespace

float to_single(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::isnan(value)) return 0.0f;
  if (value > kLargest) return std::numeric_limits<float>::max();
  if (value < -kLargest) return -std::numeric_limits<float>::max();
  // The range checks must come first, as converting a double beyond the float range is undefined.
  return static_cast<float>(value);
}

std::string number_text(float value) {
  value = finite(value);
  std::string result(1, value < 0.0f ? '-' : ' ');
  Decimal number = exact_decimal(std::fabs(value));
  if (number.digits.empty()) return result + "0";
  round_significant(number, 7);
  const std::string& digits = number.digits;
  const int count = static_cast<int>(digits.size());
  const int point = number.point;
  // Plain form allows at most 7 digits before the point and 7 behind it. 0.001 (count 1, point -2)
  // gives " .001", but 0.01234567 (count 7, point -1) would take 8 decimals and becomes "
  // 1.234567E-02".
  if (point <= 7 && point >= count - 7) {
    if (point >= count) {
      result += digits;
      result.append(static_cast<std::size_t>(point - count), '0');
    } else if (point >= 1) {
      result.append(digits, 0, static_cast<std::size_t>(point));
      result += '.';
      result.append(digits, static_cast<std::size_t>(point));
    } else {
      result += '.';
      result.append(static_cast<std::size_t>(-point), '0');
      result += digits;
    }
    return result;
  }
  result += digits[0];
  if (count > 1) {
    result += '.';
    result.append(digits, 1);
  }
  const int exponent = point - 1;
  result += exponent < 0 ? "E-" : "E+";
  const std::string exponent_digits = std::to_string(std::abs(exponent));
  if (exponent_digits.size() < 2) result += '0';
  result += exponent_digits;
  return result;
}

std::string pattern_text(std::string_view pattern, float value) {
  value = finite(value);
  const std::size_t point_at = pattern.find('.');
  const bool has_point = point_at != std::string_view::npos;
  const std::size_t whole_positions = has_point ? point_at : pattern.size();
  const int decimals = has_point ? static_cast<int>(pattern.size() - point_at - 1) : 0;

  const std::string scaled = scaled_whole_digits(exact_decimal(std::fabs(value)), decimals);
  const auto decimal_count = static_cast<std::size_t>(decimals);
  // The last `decimals` digits of the scaled number are the fraction. In "###.##", 0.05 scales to
  // "5", too short to have a whole part, so the whole is "0", the fraction is padded to "05" and
  // the text is "  0.05".
  std::string whole = scaled.size() > decimal_count
                          ? scaled.substr(0, scaled.size() - decimal_count)
                          : std::string("0");
  std::string fraction = scaled.size() > decimal_count ? scaled.substr(whole.size()) : scaled;
  fraction.insert(0, decimal_count - fraction.size(), '0');
  // A value that rounds to zero loses its minus. Otherwise the minus takes up a position: -12 in
  // "##" gives "%-12".
  if (value < 0.0f && scaled.find_first_not_of('0') != std::string::npos) whole = "-" + whole;

  std::string result;
  append_field(result, whole, whole_positions);
  if (has_point) result += "." + fraction;
  return result;
}

void append_field(std::string& text, std::string_view digits, std::size_t places) {
  if (digits.size() > places) {
    text += '%';
  } else {
    text.append(places - digits.size(), ' ');
  }
  text += digits;
}

std::size_t field_length(std::string_view text, std::size_t places, std::size_t most_digits) {
  if (!text.starts_with('%')) return places;
  std::size_t end = 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  const std::size_t digits = end - 1;
  // With 3 places, "%1234" has length 5 if most_digits is at least 4; a digit run longer than
  // most_digits gives `places`, not a shortened length.
  return digits > places && digits <= most_digits ? end : places;
}

double round_half_even(double value) {
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5) return below + 1.0;
  if (rest < 0.5) return below;
  // Comparing with 0 also works below zero, where fmod gives -1 for odd numbers: -2.5 has floor -3
  // and goes to -2.
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

}  // namespace qlx
