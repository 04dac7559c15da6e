/*
 * Converts code page 437 bytes to UTF-8 and UTF-8 text back, both from one table of code points.
 * Bytes are looked up among encodings made once, on first use. Text is decoded and checked one
 * character at a time by next_character(); ASCII then passes unchanged and the rest goes through a
 * reverse map of codes 128 to 255. The two directions are not mirror images: byte 1 gives U+263A,
 * but U+263A has no byte on the way back.
 */
#include "text/cp437.hpp"

#include <array>
#include <cstdint>
#include <map>

namespace qlx {
namespace {

// Unicode code points of code page 437.
constexpr std::array<std::uint16_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Only the first sizes[code] of a code's four slots count; no encoding here takes more than three,
// as the code points are 16 bits wide.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> sizes{};
};

Utf8Table make_utf8_table() {
  Utf8Table table;
  for (std::size_t code = 0; code < 256; ++code) {
    const std::uint32_t point = kCp437[code];
    auto& out = table.bytes[code];
    if (point < 0x80) {
      out[0] = static_cast<char>(point);
      table.sizes[code] = 1;
    } else if (point < 0x800) {
      // Five bits, then six: code 0x82 is U+00E9, which gives C3 A9.
      out[0] = static_cast<char>(0xC0 | (point >> 6));
      out[1] = static_cast<char>(0x80 | (point & 0x3F));
      table.sizes[code] = 2;
    } else {
      // Four bits, then six and six: code 0xDB is U+2588, which gives E2 96 88.
      out[0] = static_cast<char>(0xE0 | (point >> 12));
      out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (point & 0x3F));
      table.sizes[code] = 3;
    }
  }
  return table;
}

// Built at the first call and kept to the end of the program, so the views cp437_as_utf8() hands
// out stay valid.
const Utf8Table& utf8_table() {
  static const Utf8Table table = make_utf8_table();
  return table;
}

// The code page 437 byte (128 to 255) of a character beyond ASCII, or 0 when it has none.
unsigned char cp437_byte(char32_t character) {
  // Only the upper half goes in, so no stored value is 0 and 0 is free to mean that the character
  // was not found.
  static const std::map<char32_t, unsigned char> bytes = [] {
    std::map<char32_t, unsigned char> made;
    for (std::size_t code = 128; code < 256; ++code) {
      made.emplace(kCp437[code], static_cast<unsigned char>(code));
    }
    return made;
  }();
  const auto found = bytes.find(character);
  return found == bytes.end() ? 0 : found->second;
}

// The next character of UTF-8 text from `at`, which it passes; nothing, with `at` past the
// bytes that form no character, when there is none there.
std::optional<char32_t> next_character(std::string_view text, std::size_t& at) {
  // The caller must make sure that `at` is inside the text. Stepping past the lead byte before any
  // check means that a loop over bad bytes still moves on.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  std::size_t more = 0;
  char32_t character = 0;
  char32_t least = 0;
  // C0 and C1 are left out because they could only begin overlong forms, and F5 and above because
  // they would lie beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    character = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    character = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    character = lead & 0x07u;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  for (; more > 0; --more) {
    // The byte that breaks a sequence is not consumed, so it gets its own turn as a lead: E2 41
    // gives nothing once, then "A".
    if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0u) != 0x80u) {
      return std::nullopt;
    }
    character = (character << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
  }
  // `least` catches overlong forms that the lead byte alone does not show: E0 80 80 decodes to 0,
  // below 0x800.
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return character;
}

}  // namespace

std::string_view cp437_as_utf8(unsigned char code) {
  const Utf8Table& table = utf8_table();
  return {table.bytes[code].data(), table.sizes[code]};
}

bool well_formed_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!next_character(text, at)) return false;
  }
  return true;
}

std::optional<std::string> utf8_in_cp437(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = next_character(text, at);
    if (!character) return std::nullopt;
    // The map starts at 128, so ASCII, control codes included, has to be taken here.
    if (*character < 0x80) {
      bytes += static_cast<char>(*character);
      continue;
    }
    const unsigned char byte = cp437_byte(*character);
    if (byte == 0) return std::nullopt;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string utf8_shown_in_cp437(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = next_character(text, at);
    const unsigned char byte =
        !character ? 0 : *character < 0x80 ? static_cast<unsigned char>(*character)
                                            : cp437_byte(*character);
    // A byte of 0 also comes from a real NUL character, which is kept as it is; only a failed
    // decoding or lookup becomes "?".
    bytes += byte == 0 && (!character || *character != 0) ? '?' : static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace qlx
