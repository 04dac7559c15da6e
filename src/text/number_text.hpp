// Numbers and their texts. Every number the program keeps is a 32-bit float; texts of
// numbers are decided on the exact decimal value of that float.
#pragma once

#include <string>
#include <string_view>

namespace qlx {

// A 64-bit value as a kept number: to nearest; beyond the single range it saturates at the
// largest single value.
float to_single(double value);

// The standard text of a number: "-" or a blank, then at most 7 significant digits, in
// exponent form (1E+07, 1.234568E-08) when the plain form would need more.
std::string number_text(float value);

// `value` laid out by a digit pattern such as "###.##" or "######": rounded half up to the
// pattern's decimals, right-aligned; a value too wide for the pattern is written whole
// behind "%".
std::string pattern_text(std::string_view pattern, float value);

// To the nearest whole number, a half going to the even neighbour (2.5 gives 2).
double round_half_even(double value);

}  // namespace qlx
