// The part of the item scans that looks at many bytes at once: classifying the bytes of
// 64-byte blocks, and searching for pairs of bytes. One kernel per build, chosen when it is
// compiled: SSE2 where the compiler targets it (every x86-64 processor has it), else a
// portable one that looks at eight bytes in a 64-bit word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/byte_scan.hpp"

namespace qlx::block_kernels {

// One bit per byte of a 64-byte block, bit i for byte i, for each byte of interest.
struct BlockBits {
  std::uint64_t comma = 0;
  std::uint64_t carriage_return = 0;
  std::uint64_t line_feed = 0;
  std::uint64_t blank = 0;
  std::uint64_t tab_or_quote = 0;
  std::uint64_t nul = 0;
};

// The bytes of a 64-byte block by which ordinary lines are told: those of at most a comma
// (every byte of interest is one), the CRs and the LFs.
struct LineBits {
  std::uint64_t low = 0;
  std::uint64_t carriage_return = 0;
  std::uint64_t line_feed = 0;
};

// A byte sixteen times over.
constexpr std::array<char, 16> sixteen_of(char c) {
  std::array<char, 16> bytes{};
  bytes.fill(c);
  return bytes;
}

// Two pairs of bytes to look for: first[k] directly followed by second[k]. `spread` holds
// first[0], second[0], first[1] and second[1] sixteen times over each, made from them, so
// that a kernel that compares many bytes at once need not spread them at each search.
struct BytePairs {
  char first[2];
  char second[2];
  std::array<std::array<char, 16>, 4> spread = {sixteen_of(first[0]), sixteen_of(second[0]),
                                                sixteen_of(first[1]), sixteen_of(second[1])};
};

// The bits of `blocks` consecutive blocks of 64 bytes from `at` on, into `out`.
void classify(const char* at, std::size_t blocks, BlockBits* out);
// The line bits of the 64 bytes from `at` on.
LineBits line_bits(const char* at);

// The first position in [at, end) that begins one of the pairs within [at, end) or holds a
// double quote or a NUL byte; `end` when there is none. Nothing at or beyond `end` is read,
// nor anything before `readable` (at most `at`): the more bytes before `at` may be read,
// the fewer of the last ones are looked at one by one.
const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs);
inline const char* find_pair(const char* at, const char* end, const BytePairs& pairs) {
  return find_pair(at, at, end, pairs);
}

// The first byte in [at, end) that ends or interrupts an unquoted item: a comma, CR, LF or
// NUL byte, and with `blank` a blank (which ends a number); `end` when there is none.
const char* find_stop(const char* at, const char* end, bool blank);

// The first decimal digit in [at, end); `end` when there is none.
const char* find_digit(const char* at, const char* end);

// The position behind the last comma, CR or LF in [from, at); `from` when there is none.
const char* after_last_item_end(const char* from, const char* at);

// Each kernel by itself, for the tests that hold them against each other: the portable one
// in every build, the SSE2 one where the compiler targets it.
namespace portable {
void classify(const char* at, std::size_t blocks, BlockBits* out);
LineBits line_bits(const char* at);
const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs);
const char* find_stop(const char* at, const char* end, bool blank);
const char* find_digit(const char* at, const char* end);
const char* after_last_item_end(const char* from, const char* at);
}  // namespace portable

#if defined(QLX_SSE2)
namespace sse2 {
void classify(const char* at, std::size_t blocks, BlockBits* out);
LineBits line_bits(const char* at);
const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs);
const char* find_stop(const char* at, const char* end, bool blank);
const char* find_digit(const char* at, const char* end);
const char* after_last_item_end(const char* from, const char* at);
}  // namespace sse2
#endif

}  // namespace qlx::block_kernels
