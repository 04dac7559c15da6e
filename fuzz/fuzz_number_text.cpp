// Number texts: any float gives a text that reads back to the same value to 7 digits;
// pattern texts have their width; leading_value takes any text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "text/leading_number.hpp"
#include "text/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first four bytes are taken as the bits of a float, copied because data need not be aligned
  // for one. Shorter inputs, infinities and NaN go straight to the text check at the end.
  if (size >= sizeof(float)) {
    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) {
      const std::string text = qlx::number_text(value);
      if (text.empty() || (text[0] != ' ' && text[0] != '-')) std::abort();
      if (text.size() > 14) std::abort();  // sign, 7 digits, point, E, sign, 2 or 3 digits
      const double back = qlx::leading_value(text);
      const double wanted = value;
      // Rounding to 7 digits is off by at most half a unit in the seventh, which weighs most at
      // 1.000000: 0.0000005 of the value. The small constant leaves room next to zero.
      if (std::fabs(back - wanted) > std::fabs(wanted) * 5.0000001e-7 + 1e-45) std::abort();
      const float magnitude = std::fabs(value);
      for (const char* pattern : {"###.##", "######"}) {
        const std::string field = qlx::pattern_text(pattern, magnitude);
        const std::size_t width = std::strlen(pattern);
        if (field.size() < width) std::abort();
        // Only a number too wide for its pattern may exceed the width, and then a '%' leads it.
        if (field.size() > width && field[0] != '%') std::abort();
        const double read = qlx::leading_value(field[0] == '%' ? field.substr(1) : field);
        // Half of the last place shown: hundredths for the pattern with a point, whole numbers for
        // the other.
        const double step = pattern[3] == '.' ? 0.005 : 0.5;
        if (std::fabs(read - magnitude) > step + std::fabs(read) * 1e-12) std::abort();
      }
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = qlx::leading_value(text);
  if (std::isnan(value)) std::abort();
  const float kept = qlx::to_single(value);
  if (!std::isfinite(kept)) std::abort();
  return 0;
}
