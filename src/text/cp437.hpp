// Code page 437, the character set of the bulletins and the console, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

// Code page 437 glyphs of the bulletins and of the console's title boxes.
inline constexpr std::string_view kFullBlock = "\xDB";
inline constexpr std::string_view kUpperHalf = "\xDF";
inline constexpr std::string_view kLowerHalf = "\xDC";
inline constexpr std::string_view kLeftHalf = "\xDD";
inline constexpr std::string_view kRightHalf = "\xDE";
inline constexpr std::string_view kDoubleBar = "\xCD";

// The UTF-8 form of a code page 437 byte: control codes show as their glyphs (1 as U+263A),
// 0 as a blank.
std::string_view cp437_as_utf8(unsigned char code);

// True when `text` is well-formed UTF-8: no stray continuation byte, no cut-short or
// overlong sequence, no surrogate and nothing beyond U+10FFFF.
bool well_formed_utf8(std::string_view text);

// UTF-8 text in code page 437, when every character it holds is ASCII or one of code page
// 437's codes 128 to 255, so that nothing is lost; nothing when the text is no well-formed
// UTF-8 or holds another character.
std::optional<std::string> utf8_in_cp437(std::string_view text);

// The same, with "?" for each character that code page 437 lacks and for each byte that is
// no part of a well-formed character: how a name of the system's own is shown on the
// console.
std::string utf8_shown_in_cp437(std::string_view text);

}  // namespace qlx
