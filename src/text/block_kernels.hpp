// The part of the item scans that looks at many bytes at once and so depends on the
// processor: classifying the bytes of 64-byte blocks, and searching for pairs of bytes.
// Every kernel gives the same answers. The fastest one the processor runs is chosen at the
// first use, unless the environment variable QLX_BLOCK_KERNEL names another (portable,
// sse2, avx2 or avx512): so the tests run every kernel on the same texts and compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Two pairs of bytes to look for: first[k] directly followed by second[k].
struct BytePairs {
  char first[2];
  char second[2];
};

struct Kernels {
  // The bits of `blocks` consecutive blocks of 64 bytes from `at` on, into `out`.
  void (*classify)(const char* at, std::size_t blocks, BlockBits* out);
  // The first position in [at, end) that begins one of the pairs or holds a double quote or
  // a NUL byte; `end` when there is none. The byte at `end` is read (a pair may begin
  // right before it), so it must be readable.
  const char* (*find_pair)(const char* at, const char* end, const BytePairs& pairs);
};

enum class Kernel { portable, sse2, avx2, avx512 };

const char* name(Kernel kernel);
// The kernels that this build and this processor can run, the portable one first.
std::vector<Kernel> available();
const Kernels& kernels(Kernel kernel);

// The kernels in use.
const Kernels& current();
Kernel in_use();
// Puts another available kernel in use (for the tests).
void use(Kernel kernel);

}  // namespace qlx::block_kernels
