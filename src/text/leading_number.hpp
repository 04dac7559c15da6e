// The number at the start of a text: its one grammar, for a whole text and for a text that
// arrives in pieces (an item too long to be held).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// The value of the number at the start of `text`, in 64-bit precision: an optional sign,
// digits with at most one point, an optional exponent (E or D, either case). Blanks, tabs,
// CR and LF inside the number are ignored ("1 2:00" gives 12). 0 when no digit comes first.
double leading_value(std::string_view text);

// Gives for the pieces fed to it, taken together, exactly what leading_value gives for the
// whole text, in bounded memory: of a digit run only its first 800 significant digits are
// kept, and whether any digit after them is not 0, which decides every rounding.
class LeadingNumber {
 public:
  // Takes the next piece of the text. Once the number has ended, pieces are passed over.
  void feed(std::string_view piece);
  // True when the number has ended, so that nothing fed from now on can change the value.
  bool ended() const { return step_ == Step::ended; }
  double value() const;
  // value() == 0, decided without a conversion where the digits alone make it plain.
  bool is_zero() const;

 private:
  enum class Step { sign, mantissa, exponent_sign, exponent, ended };

  void mantissa_digit(char c);

  Step step_ = Step::sign;
  bool negative_ = false;
  bool digits_ = false;
  bool nonzero_ = false;
  bool point_ = false;
  std::int64_t zeros_after_point_ = 0;
  // Digits before the point from the first non-zero one on.
  std::int64_t whole_digits_ = 0;
  std::string significant_;  // from the first non-zero digit on, at most 800
  bool sticky_ = false;      // a non-zero digit beyond those kept
  bool exponent_negative_ = false;
  bool exponent_digits_ = false;
  long exponent_ = 0;
};

}  // namespace qlx
