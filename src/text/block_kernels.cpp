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

// Each kernel classifies a block through its own `NAME_bits(at, c)`, the bits of the bytes
// equal to `c` among the 64 from `at` on; the rest of it is the same for every kernel, and
// made by this macro, in the kernel's instruction set (ISA, as the target attribute names
// it; nothing for the portable one).
#define QLX_BLOCK_KERNELS(ISA, NAME)                                                          \
  ISA void classify_##NAME(const char* at, std::size_t blocks, BlockBits* out) {              \
    for (std::size_t block = 0; block < blocks; ++block, at += 64) {                          \
      BlockBits bits;                                                                         \
      bits.comma = NAME##_bits(at, ',');                                                      \
      bits.carriage_return = NAME##_bits(at, '\r');                                           \
      bits.line_feed = NAME##_bits(at, '\n');                                                 \
      bits.blank = NAME##_bits(at, ' ');                                                      \
      bits.tab_or_quote = NAME##_bits(at, '\t') | NAME##_bits(at, '"');                       \
      bits.nul = NAME##_bits(at, '\0');                                                       \
      out[block] = bits;                                                                      \
    }                                                                                         \
  }                                                                                           \
  ISA const char* find_pair_##NAME(const char* at, const char* end, const BytePairs& pairs) { \
    for (; end - at >= 64; at += 64) {                                                        \
      const std::uint64_t found =                                                             \
          (NAME##_bits(at, pairs.first[0]) & NAME##_bits(at + 1, pairs.second[0])) |          \
          (NAME##_bits(at, pairs.first[1]) & NAME##_bits(at + 1, pairs.second[1])) |          \
          NAME##_bits(at, '"') | NAME##_bits(at, '\0');                                       \
      if (found != 0) return at + std::countr_zero(found);                                    \
    }                                                                                         \
    return find_pair_tail(at, end, pairs);                                                    \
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

// The portable kernel: eight bytes in a 64-bit word.
std::uint64_t portable_bits(const char* at, char c) {
  std::uint64_t bits = 0;
  for (int part = 0; part < 8; ++part) {
    const std::uint64_t word = byte_scan::load_word(at + 8 * part);
    const std::uint64_t found = byte_scan::bytes_equal(word, static_cast<unsigned char>(c));
    bits |= byte_scan::gather_high_bits(found) << (8 * part);
  }
  return bits;
}

QLX_BLOCK_KERNELS(, portable)

#if defined(QLX_X86_KERNELS)

// SSE2, the baseline of every x86-64 processor: sixteen bytes at a time.
QLX_TARGET("sse2") std::uint64_t sse2_bits(const char* at, char c) {
  std::uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    const auto hits =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
    bits |= std::uint64_t{hits} << (16 * part);
  }
  return bits;
}
QLX_BLOCK_KERNELS(QLX_TARGET("sse2"), sse2)

// AVX2: thirty-two bytes at a time.
QLX_TARGET("avx2") std::uint64_t avx2_bits(const char* at, char c) {
  std::uint64_t bits = 0;
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
    const auto hits = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c))));
    bits |= std::uint64_t{hits} << (32 * part);
  }
  return bits;
}
QLX_BLOCK_KERNELS(QLX_TARGET("avx2"), avx2)

// AVX-512 (BW): sixty-four bytes at a time, each comparison giving its bits at once.
QLX_TARGET("avx512f,avx512bw") std::uint64_t avx512_bits(const char* at, char c) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(c));
}
QLX_BLOCK_KERNELS(QLX_TARGET("avx512f,avx512bw"), avx512)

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
