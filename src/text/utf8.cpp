/*
 * Settles each question in one pass that stops at the first byte ruling it out, so an empty text
 * passes both.
 */
#include "text/utf8.hpp"

#include <cstdint>

namespace qlx {

bool is_utf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char lead = *at++;
    if (lead < 0x80) continue;
    std::size_t more = 0;
    std::uint32_t point = 0;
    std::uint32_t least = 0;
    // C0 and C1 could only start overlong forms of codes below 0x80, so they fall to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      point = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      point = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      point = lead & 0x07u;
      least = 0x10000;
    } else {
      return false;
    }
    // Must come before the inner loop, which reads without checking `end`.
    if (static_cast<std::size_t>(end - at) < more) return false;
    for (; more > 0; --more) {
      const unsigned char next = *at++;
      if ((next & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // E0 9F BF decodes to 0x7FF, below 0x800, so it is overlong; F4 90 80 80 gives 0x110000, past
    // the last code.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
  }
  return true;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace qlx
