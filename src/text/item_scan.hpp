// Finding where items end, many bytes at a time. Used by the item reader.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "text/byte_scan.hpp"

namespace qlx::item_scan {

// Bytes that end an unquoted item, or that it drops.
constexpr std::array<bool, 256> item_stops(bool number) {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(',')] = true;
  stops[static_cast<unsigned char>('\r')] = true;
  stops[static_cast<unsigned char>('\n')] = true;
  stops[0] = true;
  if (number) stops[static_cast<unsigned char>(' ')] = true;
  return stops;
}

inline constexpr std::array<bool, 256> kItemStops = item_stops(false);
inline constexpr std::array<bool, 256> kNumberStops = item_stops(true);

using byte_scan::bytes_equal;
using byte_scan::load_word;

// The first byte in [at, end) that ends or interrupts an unquoted item (comma, CR, LF,
// NUL, and a blank for a number), or end.
inline const char* find_item_stop(const char* at, const char* end, bool number) {
  while (end - at >= 8) {
    const std::uint64_t word = load_word(at);
    std::uint64_t found = bytes_equal(word, ',') | bytes_equal(word, '\r') |
                          bytes_equal(word, '\n') | bytes_equal(word, 0);
    if (number) found |= bytes_equal(word, ' ');
    if (found != 0) return at + (std::countr_zero(found) >> 3);
    at += 8;
  }
  const auto& stops = number ? kNumberStops : kItemStops;
  while (at < end && !stops[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// One bit per byte of a 64-byte block, bit i for byte i, for each byte of interest.
struct BlockBits {
  std::uint64_t comma = 0;
  std::uint64_t carriage_return = 0;
  std::uint64_t line_feed = 0;
  std::uint64_t blank = 0;
  std::uint64_t tab_or_quote = 0;
};

// With `trims` false the block is known to hold no blank, tab or quote, and only the
// comma and line-end bits are found.
inline BlockBits block_bits(const char* at, bool trims) {
  BlockBits bits;
#if defined(QLX_SSE2)
  const auto equal = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const auto bits_of = [](__m128i hits, int part) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
  };
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    bits.comma |= bits_of(equal(bytes, ','), part);
    bits.carriage_return |= bits_of(equal(bytes, '\r'), part);
    bits.line_feed |= bits_of(equal(bytes, '\n'), part);
    if (trims) {
      bits.blank |= bits_of(equal(bytes, ' '), part);
      bits.tab_or_quote |= bits_of(_mm_or_si128(equal(bytes, '\t'), equal(bytes, '"')), part);
    }
  }
#else
  const auto bits_of = [](std::uint64_t word, char c, int part) {
    return byte_scan::gather_high_bits(bytes_equal(word, static_cast<unsigned char>(c)))
           << (8 * part);
  };
  for (int part = 0; part < 8; ++part) {
    const std::uint64_t word = load_word(at + 8 * part);
    bits.comma |= bits_of(word, ',', part);
    bits.carriage_return |= bits_of(word, '\r', part);
    bits.line_feed |= bits_of(word, '\n', part);
    if (trims) {
      bits.blank |= bits_of(word, ' ', part);
      bits.tab_or_quote |= bits_of(word, '\t', part) | bits_of(word, '"', part);
    }
  }
#endif
  return bits;
}

// The plain items of a 64-byte block that begins where an item begins: those that need
// neither trimming nor quote handling. `stops` has a bit at the comma or first byte of
// the line end that ends each of them; `pairs` a bit at each stop whose line end has a
// second byte (CR LF, or LF CR).
struct PlainStops {
  std::uint64_t stops = 0;
  std::uint64_t pairs = 0;
};

// For a block without NUL bytes, with its 65th byte readable; `trims` as for block_bits.
inline PlainStops plain_stops(const char* at, bool trims) {
  const BlockBits b = block_bits(at, trims);
  // A CR takes a directly following LF along; a lone LF takes a directly following CR. So
  // an LF is the second byte of a line end when a CR stands right before it, and a CR is
  // the second byte when a lone LF stands right before it; every other CR, LF or comma is
  // a stop. A pair's second byte is not a stop, and its stop gets a bit in `pairs`.
  const std::uint64_t lf_after_cr = b.line_feed & (b.carriage_return << 1);
  const std::uint64_t lone_lf = b.line_feed & ~lf_after_cr;
  const std::uint64_t cr_after_lone_lf = b.carriage_return & (lone_lf << 1);
  const std::uint64_t seconds = lf_after_cr | cr_after_lone_lf;
  const std::uint64_t stops = b.comma | (b.carriage_return & ~cr_after_lone_lf) | lone_lf;
  std::uint64_t pairs = (seconds >> 1) & stops;
  // The partner of a stop in the last byte lies beyond the block: the two make a pair when
  // they are CR and LF in either order, that is when their XOR is that of CR and LF (which
  // a comma gives only with "+").
  constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
  if ((stops & kLast) != 0 && (at[63] ^ at[64]) == ('\r' ^ '\n') && at[63] != ',') {
    pairs |= kLast;
  }
  // Where the bits above cannot tell: LF CR LF, whose CR is the second byte of a line end
  // and so leaves the last LF alone.
  const std::uint64_t unclear = (b.carriage_return & (b.line_feed << 1) & (b.line_feed >> 1)) >> 1;
  // Items that begin with a blank, tab or quote, or end with a blank, need the full rules;
  // only the items before the first such place are plain.
  const std::uint64_t starts = ((stops | seconds) << 1) | 1;
  const std::uint64_t special =
      (starts & (b.blank | b.tab_or_quote)) | ((stops >> 1) & b.blank) | unclear;
  std::uint64_t usable = ~std::uint64_t{0};
  if (special != 0) usable = (std::uint64_t{1} << std::countr_zero(special)) - 1;
  return {stops & usable, pairs & usable};
}

}  // namespace qlx::item_scan
