// Looking at many bytes at a time: eight in a 64-bit word everywhere, sixteen in an SSE2
// register where the compiler targets it (QLX_SSE2 is then defined).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QLX_SSE2 1
#endif

namespace qlx::byte_scan {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t kLows = ~kHighs;

// The eight bytes at `at` with the first of them in the lowest byte.
inline std::uint64_t load_word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
    word = swapped;
  }
  return word;
}

// High bit set in each byte of `word` that equals `byte`, and in no other. It must stay
// exact, with no false hit next to a true one: callers take every set bit as a match (the
// position of the first, or all of them gathered into a mask), unlike the shorter
// `(x - kOnes) & ~x & kHighs`, which may also mark the byte after a match. Here each byte
// of x = word ^ byte·kOnes is tested alone: its low seven bits plus 0x7F carry into the
// high bit unless they are all 0, and no carry crosses into the next byte. words_equal
// takes the byte already spread over a word (byte·kOnes).
inline std::uint64_t words_equal(std::uint64_t word, std::uint64_t spread) {
  const std::uint64_t x = word ^ spread;
  return ~(((x & kLows) + kLows) | x | kLows);
}
inline std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
  return words_equal(word, kOnes * byte);
}

// The high bits of `found` (as bytes_equal gives them) gathered into the low eight bits,
// bit i for byte i. Each high bit sits at 8i + 7; the multiplier's bit 7j - 7 + ... lines up
// every byte's high bit in the top byte of the product, at bit 56 + i, with no two terms of
// the product falling on the same bit, so no carry disturbs them.
inline std::uint64_t gather_high_bits(std::uint64_t found) {
  return (found * 0x0002040810204081u) >> 56;
}

}  // namespace qlx::byte_scan
