// Numbers and their texts. Every number the program keeps is a 32-bit float; texts of
// numbers are decided on the exact decimal value of that float.
#pragma once

#include <cstddef>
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

// The field of a digit pattern's whole positions, as pattern_text lays it out: `digits`
// right-aligned in `places` positions with blanks before them, or, when they need more,
// "%" and all of them. Appended to `text`.
void append_field(std::string& text, std::string_view digits, std::size_t places);
// The length of such a field at the start of `text`: `places`, or for "%" and more than
// `places` digits, up to `most_digits` of them, the "%" and the digits.
std::size_t field_length(std::string_view text, std::size_t places, std::size_t most_digits);

// To the nearest whole number, a half going to the even neighbour (2.5 gives 2).
double round_half_even(double value);

}  // namespace qlx
