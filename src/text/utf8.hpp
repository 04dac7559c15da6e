// Telling UTF-8 text from code page 437 text.
#pragma once

#include <string_view>

namespace qlx {

// True when `text` is well-formed UTF-8: no stray continuation byte, no cut-short or
// overlong sequence, no surrogate and nothing beyond U+10FFFF.
bool is_utf8(std::string_view text);

// True when every byte of `text` is below 128.
bool is_ascii(std::string_view text);

}  // namespace qlx
