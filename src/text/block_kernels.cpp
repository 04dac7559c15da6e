#include "text/block_kernels.hpp"

#include <bit>

namespace qlx::block_kernels {
namespace {

// A kernel is its chunk: the bytes it looks at in one step, and how it tells which of them
// equal a byte. `Mask` marks those bytes; `bits` gathers it into one bit per byte, bit i for
// byte i, and `position` gives the first byte it marks.

// Eight bytes in a 64-bit word; a byte's mark is its high bit (byte_scan::bytes_equal).
struct WordChunk {
  static constexpr std::size_t kBytes = 8;
  using Bytes = std::uint64_t;
  using Mask = std::uint64_t;
  static Bytes load(const char* at) { return byte_scan::load_word(at); }
  static Mask equal(Bytes bytes, char c) {
    return byte_scan::bytes_equal(bytes, static_cast<unsigned char>(c));
  }
  static std::uint64_t bits(Mask mask) { return byte_scan::gather_high_bits(mask); }
  static std::size_t position(Mask mask) {
    return static_cast<std::size_t>(std::countr_zero(mask) >> 3);
  }
};

#if defined(QLX_SSE2)
// Sixteen bytes in an SSE2 register; a byte's mark is its bit of the move mask.
struct Sse2Chunk {
  static constexpr std::size_t kBytes = 16;
  using Bytes = __m128i;
  using Mask = std::uint32_t;
  static Bytes load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  static Mask equal(Bytes bytes, char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
  }
  static std::uint64_t bits(Mask mask) { return mask; }
  static std::size_t position(Mask mask) { return static_cast<std::size_t>(std::countr_zero(mask)); }
};
#endif

template <typename Chunk>
void classify_in(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    BlockBits bits;
    for (std::size_t part = 0; part < 64 / Chunk::kBytes; ++part) {
      const typename Chunk::Bytes bytes = Chunk::load(at + part * Chunk::kBytes);
      const auto shift = static_cast<int>(part * Chunk::kBytes);
      const auto put = [&bytes, shift](std::uint64_t& into, char c) {
        into |= Chunk::bits(Chunk::equal(bytes, c)) << shift;
      };
      put(bits.comma, ',');
      put(bits.carriage_return, '\r');
      put(bits.line_feed, '\n');
      put(bits.blank, ' ');
      put(bits.tab_or_quote, '\t');
      put(bits.tab_or_quote, '"');
      put(bits.nul, '\0');
    }
    out[block] = bits;
  }
}

bool begins_pair(const char* at, const char* end, const BytePairs& pairs) {
  if (at[0] == '"' || at[0] == '\0') return true;
  return at + 1 < end && ((at[0] == pairs.first[0] && at[1] == pairs.second[0]) ||
                          (at[0] == pairs.first[1] && at[1] == pairs.second[1]));
}

// Chunk after chunk while a whole chunk and the byte behind it lie before `end`, then the
// last bytes one at a time.
template <typename Chunk>
const char* find_pair_in(const char* at, const char* end, const BytePairs& pairs) {
  for (; static_cast<std::size_t>(end - at) > Chunk::kBytes; at += Chunk::kBytes) {
    const typename Chunk::Bytes first = Chunk::load(at);
    const typename Chunk::Bytes second = Chunk::load(at + 1);
    const typename Chunk::Mask found =
        (Chunk::equal(first, pairs.first[0]) & Chunk::equal(second, pairs.second[0])) |
        (Chunk::equal(first, pairs.first[1]) & Chunk::equal(second, pairs.second[1])) |
        Chunk::equal(first, '"') | Chunk::equal(first, '\0');
    if (found != 0) return at + Chunk::position(found);
  }
  while (at < end && !begins_pair(at, end, pairs)) ++at;
  return at;
}

}  // namespace

namespace portable {
void classify(const char* at, std::size_t blocks, BlockBits* out) {
  classify_in<WordChunk>(at, blocks, out);
}
const char* find_pair(const char* at, const char* end, const BytePairs& pairs) {
  return find_pair_in<WordChunk>(at, end, pairs);
}
}  // namespace portable

#if defined(QLX_SSE2)
namespace sse2 {
void classify(const char* at, std::size_t blocks, BlockBits* out) {
  classify_in<Sse2Chunk>(at, blocks, out);
}
const char* find_pair(const char* at, const char* end, const BytePairs& pairs) {
  return find_pair_in<Sse2Chunk>(at, end, pairs);
}
}  // namespace sse2
namespace in_use = sse2;
#else
namespace in_use = portable;
#endif

void classify(const char* at, std::size_t blocks, BlockBits* out) {
  in_use::classify(at, blocks, out);
}

const char* find_pair(const char* at, const char* end, const BytePairs& pairs) {
  return in_use::find_pair(at, end, pairs);
}

}  // namespace qlx::block_kernels
