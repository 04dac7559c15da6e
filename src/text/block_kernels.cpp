#include "text/block_kernels.hpp"

#include <bit>
#include <cstdlib>
#include <string_view>

#include "text/byte_scan.hpp"

// The x86 kernels are compiled for their instruction sets with the compiler's target
// attributes and run only where the processor has them; elsewhere the portable one runs.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QLX_X86_KERNELS 1
#define QLX_TARGET(isa) __attribute__((target(isa)))
#endif

namespace qlx::block_kernels {
namespace {

using byte_scan::bytes_equal;
using byte_scan::load_word;

// The portable kernels: eight bytes in a 64-bit word.

std::uint64_t word_bits(std::uint64_t word, char c, int part) {
  return byte_scan::gather_high_bits(bytes_equal(word, static_cast<unsigned char>(c)))
         << (8 * part);
}

void classify_portable(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    BlockBits bits;
    for (int part = 0; part < 8; ++part) {
      const std::uint64_t word = load_word(at + 8 * part);
      bits.comma |= word_bits(word, ',', part);
      bits.carriage_return |= word_bits(word, '\r', part);
      bits.line_feed |= word_bits(word, '\n', part);
      bits.blank |= word_bits(word, ' ', part);
      bits.tab_or_quote |= word_bits(word, '\t', part) | word_bits(word, '"', part);
      bits.nul |= word_bits(word, '\0', part);
    }
    out[block] = bits;
  }
}

bool begins_pair(const char* at, const BytePairs& pairs) {
  return (at[0] == pairs.first[0] && at[1] == pairs.second[0]) ||
         (at[0] == pairs.first[1] && at[1] == pairs.second[1]) || at[0] == '"' || at[0] == '\0';
}

// The last bytes, one at a time.
const char* find_pair_tail(const char* at, const char* end, const BytePairs& pairs) {
  while (at < end && !begins_pair(at, pairs)) ++at;
  return at;
}

const char* find_pair_portable(const char* at, const char* end, const BytePairs& pairs) {
  const auto hits = [&pairs](std::uint64_t first, std::uint64_t second) {
    const auto is = [](std::uint64_t word, char c) {
      return bytes_equal(word, static_cast<unsigned char>(c));
    };
    return (is(first, pairs.first[0]) & is(second, pairs.second[0])) |
           (is(first, pairs.first[1]) & is(second, pairs.second[1])) | is(first, '"') |
           is(first, '\0');
  };
  for (; end - at >= 8; at += 8) {
    const std::uint64_t found = hits(load_word(at), load_word(at + 1));
    if (found != 0) return at + (std::countr_zero(found) >> 3);
  }
  return find_pair_tail(at, end, pairs);
}

#if defined(QLX_X86_KERNELS)

// SSE2: sixteen bytes at a time, the baseline of every x86-64 processor.

QLX_TARGET("sse2") std::uint64_t sse2_bits(__m128i bytes, char c, int part) {
  const __m128i hits = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
}

QLX_TARGET("sse2") void classify_sse2(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    BlockBits bits;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      bits.comma |= sse2_bits(bytes, ',', part);
      bits.carriage_return |= sse2_bits(bytes, '\r', part);
      bits.line_feed |= sse2_bits(bytes, '\n', part);
      bits.blank |= sse2_bits(bytes, ' ', part);
      bits.tab_or_quote |= sse2_bits(bytes, '\t', part) | sse2_bits(bytes, '"', part);
      bits.nul |= sse2_bits(bytes, '\0', part);
    }
    out[block] = bits;
  }
}

QLX_TARGET("sse2")
const char* find_pair_sse2(const char* at, const char* end, const BytePairs& pairs) {
  const __m128i first0 = _mm_set1_epi8(pairs.first[0]);
  const __m128i first1 = _mm_set1_epi8(pairs.first[1]);
  const __m128i second0 = _mm_set1_epi8(pairs.second[0]);
  const __m128i second1 = _mm_set1_epi8(pairs.second[1]);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i zero = _mm_setzero_si128();
  for (; end - at >= 16; at += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i pair0 = _mm_and_si128(_mm_cmpeq_epi8(a, first0), _mm_cmpeq_epi8(b, second0));
    const __m128i pair1 = _mm_and_si128(_mm_cmpeq_epi8(a, first1), _mm_cmpeq_epi8(b, second1));
    const __m128i rare = _mm_or_si128(_mm_cmpeq_epi8(a, quote), _mm_cmpeq_epi8(a, zero));
    const int found = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(pair0, pair1), rare));
    if (found != 0) return at + std::countr_zero(static_cast<unsigned>(found));
  }
  return find_pair_tail(at, end, pairs);
}

// AVX2: thirty-two bytes at a time.

QLX_TARGET("avx2") std::uint64_t avx2_bits(__m256i low, __m256i high, char c) {
  const __m256i wanted = _mm256_set1_epi8(c);
  const auto low_bits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
  const auto high_bits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
  return std::uint64_t{low_bits} | (std::uint64_t{high_bits} << 32);
}

QLX_TARGET("avx2") void classify_avx2(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    BlockBits bits;
    bits.comma = avx2_bits(low, high, ',');
    bits.carriage_return = avx2_bits(low, high, '\r');
    bits.line_feed = avx2_bits(low, high, '\n');
    bits.blank = avx2_bits(low, high, ' ');
    bits.tab_or_quote = avx2_bits(low, high, '\t') | avx2_bits(low, high, '"');
    bits.nul = avx2_bits(low, high, '\0');
    out[block] = bits;
  }
}

QLX_TARGET("avx2")
const char* find_pair_avx2(const char* at, const char* end, const BytePairs& pairs) {
  const __m256i first0 = _mm256_set1_epi8(pairs.first[0]);
  const __m256i first1 = _mm256_set1_epi8(pairs.first[1]);
  const __m256i second0 = _mm256_set1_epi8(pairs.second[0]);
  const __m256i second1 = _mm256_set1_epi8(pairs.second[1]);
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i zero = _mm256_setzero_si256();
  for (; end - at >= 32; at += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i pair0 =
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first0), _mm256_cmpeq_epi8(b, second0));
    const __m256i pair1 =
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first1), _mm256_cmpeq_epi8(b, second1));
    const __m256i rare = _mm256_or_si256(_mm256_cmpeq_epi8(a, quote), _mm256_cmpeq_epi8(a, zero));
    const auto found = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(pair0, pair1), rare)));
    if (found != 0) return at + std::countr_zero(found);
  }
  return find_pair_tail(at, end, pairs);
}

// AVX-512 (BW): sixty-four bytes at a time, each comparison giving its bits at once.

QLX_TARGET("avx512f,avx512bw") std::uint64_t avx512_bits(__m512i bytes, char c) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

QLX_TARGET("avx512f,avx512bw")
void classify_avx512(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    const __m512i bytes = _mm512_loadu_si512(at);
    BlockBits bits;
    bits.comma = avx512_bits(bytes, ',');
    bits.carriage_return = avx512_bits(bytes, '\r');
    bits.line_feed = avx512_bits(bytes, '\n');
    bits.blank = avx512_bits(bytes, ' ');
    bits.tab_or_quote = avx512_bits(bytes, '\t') | avx512_bits(bytes, '"');
    bits.nul = avx512_bits(bytes, '\0');
    out[block] = bits;
  }
}

QLX_TARGET("avx512f,avx512bw")
const char* find_pair_avx512(const char* at, const char* end, const BytePairs& pairs) {
  const __m512i first0 = _mm512_set1_epi8(pairs.first[0]);
  const __m512i first1 = _mm512_set1_epi8(pairs.first[1]);
  const __m512i second0 = _mm512_set1_epi8(pairs.second[0]);
  const __m512i second1 = _mm512_set1_epi8(pairs.second[1]);
  const __m512i quote = _mm512_set1_epi8('"');
  const __m512i zero = _mm512_setzero_si512();
  for (; end - at >= 64; at += 64) {
    const __m512i a = _mm512_loadu_si512(at);
    const __m512i b = _mm512_loadu_si512(at + 1);
    const std::uint64_t found =
        (_mm512_cmpeq_epi8_mask(a, first0) & _mm512_cmpeq_epi8_mask(b, second0)) |
        (_mm512_cmpeq_epi8_mask(a, first1) & _mm512_cmpeq_epi8_mask(b, second1)) |
        _mm512_cmpeq_epi8_mask(a, quote) | _mm512_cmpeq_epi8_mask(a, zero);
    if (found != 0) return at + std::countr_zero(found);
  }
  return find_pair_tail(at, end, pairs);
}

#endif

constexpr Kernels kPortable{classify_portable, find_pair_portable};
#if defined(QLX_X86_KERNELS)
constexpr Kernels kSse2{classify_sse2, find_pair_sse2};
constexpr Kernels kAvx2{classify_avx2, find_pair_avx2};
constexpr Kernels kAvx512{classify_avx512, find_pair_avx512};
#endif

bool runs(Kernel kernel) {
  switch (kernel) {
    case Kernel::portable:
      return true;
#if defined(QLX_X86_KERNELS)
    case Kernel::sse2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("sse2");
    case Kernel::avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case Kernel::avx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    default:
      return false;
#endif
  }
  return false;
}

Kernel chosen_at_start() {
  const std::vector<Kernel> kernels = available();
  if (const char* wanted = std::getenv("QLX_BLOCK_KERNEL")) {
    for (const Kernel kernel : kernels) {
      if (std::string_view(wanted) == name(kernel)) return kernel;
    }
  }
  return kernels.back();
}

struct InUse {
  Kernel kernel;
  const Kernels* kernels;
};

InUse& in_use_now();

}  // namespace

const char* name(Kernel kernel) {
  switch (kernel) {
    case Kernel::portable:
      return "portable";
    case Kernel::sse2:
      return "sse2";
    case Kernel::avx2:
      return "avx2";
    case Kernel::avx512:
      return "avx512";
  }
  return "portable";
}

std::vector<Kernel> available() {
  std::vector<Kernel> kernels;
  for (const Kernel kernel : {Kernel::portable, Kernel::sse2, Kernel::avx2, Kernel::avx512}) {
    if (runs(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

const Kernels& kernels(Kernel kernel) {
  switch (kernel) {
#if defined(QLX_X86_KERNELS)
    case Kernel::sse2:
      return kSse2;
    case Kernel::avx2:
      return kAvx2;
    case Kernel::avx512:
      return kAvx512;
#endif
    default:
      return kPortable;
  }
}

namespace {

InUse& in_use_now() {
  static InUse now = [] {
    const Kernel kernel = chosen_at_start();
    return InUse{kernel, &kernels(kernel)};
  }();
  return now;
}

}  // namespace

const Kernels& current() {
  return *in_use_now().kernels;
}

Kernel in_use() {
  return in_use_now().kernel;
}

void use(Kernel kernel) {
  if (runs(kernel)) in_use_now() = InUse{kernel, &kernels(kernel)};
}

}  // namespace qlx::block_kernels
