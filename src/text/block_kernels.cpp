#include "text/block_kernels.hpp"

#include <bit>

namespace qlx::block_kernels {
namespace {

// A kernel is its chunk: the bytes it looks at in one step, and how it marks those of them
// that equal a byte (or are at most a byte). Marks are combined with `both` and `either`,
// and `bits` gathers them into one bit per byte, bit i for byte i.

// Eight bytes in a 64-bit word; a byte's mark is its high bit (byte_scan::bytes_equal).
struct WordChunk {
  static constexpr std::size_t kBytes = 8;
  using Bytes = std::uint64_t;
  using Marks = std::uint64_t;
  static Bytes load(const char* at) { return byte_scan::load_word(at); }
  static Marks equal(Bytes bytes, char c) {
    return byte_scan::bytes_equal(bytes, static_cast<unsigned char>(c));
  }
  // A byte in every place, from sixteen of it; and each byte equal to it.
  static Bytes spread(const std::array<char, 16>& sixteen) {
    return byte_scan::kOnes * static_cast<unsigned char>(sixteen[0]);
  }
  static Marks equal_spread(Bytes bytes, Bytes spread) {
    return byte_scan::words_equal(bytes, spread);
  }
  // Each byte of at most `c` (below 128): its low seven bits plus 127 - c carry into its high
  // bit when they are above c, and no carry crosses into the next byte; a byte with its high
  // bit set is above c anyway.
  static Marks at_most(Bytes bytes, char c) {
    const std::uint64_t above =
        (bytes & byte_scan::kLows) + byte_scan::kOnes * (127u - static_cast<unsigned char>(c));
    return ~(above | bytes) & byte_scan::kHighs;
  }
  static Marks both(Marks a, Marks b) { return a & b; }
  static Marks either(Marks a, Marks b) { return a | b; }
  static std::uint64_t bits(Marks marks) { return byte_scan::gather_high_bits(marks); }
};

#if defined(QLX_SSE2)
// Sixteen bytes in an SSE2 register; a byte's mark is a byte of all ones.
struct Sse2Chunk {
  static constexpr std::size_t kBytes = 16;
  using Bytes = __m128i;
  using Marks = __m128i;
  static Bytes load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  static Marks equal(Bytes bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
  static Bytes spread(const std::array<char, 16>& sixteen) { return load(sixteen.data()); }
  static Marks equal_spread(Bytes bytes, Bytes spread) { return _mm_cmpeq_epi8(bytes, spread); }
  static Marks at_most(Bytes bytes, char c) {
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(c)), bytes);
  }
  static Marks both(Marks a, Marks b) { return _mm_and_si128(a, b); }
  static Marks either(Marks a, Marks b) { return _mm_or_si128(a, b); }
  static std::uint64_t bits(Marks marks) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
  }
};
#endif

template <typename Chunk>
LineBits line_bits_in(const char* at) {
  LineBits bits;
  for (std::size_t part = 0; part < 64 / Chunk::kBytes; ++part) {
    const typename Chunk::Bytes bytes = Chunk::load(at + part * Chunk::kBytes);
    const auto shift = static_cast<int>(part * Chunk::kBytes);
    bits.low |= Chunk::bits(Chunk::at_most(bytes, ',')) << shift;
    bits.carriage_return |= Chunk::bits(Chunk::equal(bytes, '\r')) << shift;
    bits.line_feed |= Chunk::bits(Chunk::equal(bytes, '\n')) << shift;
  }
  return bits;
}

// Every byte of interest is at most a comma, and in ordinary text almost every such byte
// is a CR or an LF: a block is classified by those three first, and by the other classes
// only when it holds another byte of at most a comma.
template <typename Chunk>
void classify_in(const char* at, std::size_t blocks, BlockBits* out) {
  for (std::size_t block = 0; block < blocks; ++block, at += 64) {
    const LineBits lines = line_bits_in<Chunk>(at);
    BlockBits bits;
    bits.carriage_return = lines.carriage_return;
    bits.line_feed = lines.line_feed;
    if ((lines.low & ~(lines.carriage_return | lines.line_feed)) != 0) {
      for (std::size_t part = 0; part < 64 / Chunk::kBytes; ++part) {
        const typename Chunk::Bytes bytes = Chunk::load(at + part * Chunk::kBytes);
        const auto shift = static_cast<int>(part * Chunk::kBytes);
        const auto put = [&bytes, shift](std::uint64_t& into, char c) {
          into |= Chunk::bits(Chunk::equal(bytes, c)) << shift;
        };
        put(bits.comma, ',');
        put(bits.blank, ' ');
        bits.tab_or_quote |=
            Chunk::bits(Chunk::either(Chunk::equal(bytes, '\t'), Chunk::equal(bytes, '"')))
            << shift;
        put(bits.nul, '\0');
      }
    }
    out[block] = bits;
  }
}

bool begins_pair(const char* at, const char* end, const BytePairs& pairs) {
  if (at[0] == '"' || at[0] == '\0') return true;
  return at + 1 < end && ((at[0] == pairs.first[0] && at[1] == pairs.second[0]) ||
                          (at[0] == pairs.first[1] && at[1] == pairs.second[1]));
}

// The bytes of the pairs, spread over a chunk each.
template <typename Chunk>
struct SpreadPairs {
  explicit SpreadPairs(const BytePairs& pairs)
      : first0(Chunk::spread(pairs.spread[0])),
        second0(Chunk::spread(pairs.spread[1])),
        first1(Chunk::spread(pairs.spread[2])),
        second1(Chunk::spread(pairs.spread[3])) {}
  typename Chunk::Bytes first0, second0, first1, second1;
};

// The positions among the chunk at `at` that begin a pair or hold a quote or a NUL byte,
// one bit for each byte of the chunk.
template <typename Chunk>
std::uint64_t pair_bits(const char* at, const SpreadPairs<Chunk>& pairs) {
  const typename Chunk::Bytes first = Chunk::load(at);
  const typename Chunk::Bytes second = Chunk::load(at + 1);
  using C = Chunk;
  return C::bits(C::either(C::either(C::both(C::equal_spread(first, pairs.first0),
                                             C::equal_spread(second, pairs.second0)),
                                     C::both(C::equal_spread(first, pairs.first1),
                                             C::equal_spread(second, pairs.second1))),
                           C::either(C::equal(first, '"'), C::equal(first, '\0'))));
}

// 64 bytes at a time while they and the byte behind them lie before `end`, then chunk after
// chunk; then the last bytes in one chunk that ends where the last pair would (a chunk read
// partly again, where the bytes before them may be read), and the very last byte alone.
template <typename Chunk>
const char* find_pair_in(const char* readable, const char* at, const char* end,
                         const BytePairs& byte_pairs) {
  constexpr std::size_t kParts = 64 / Chunk::kBytes;
  const SpreadPairs<Chunk> pairs(byte_pairs);
  for (; end - at > 64; at += 64) {
    std::uint64_t found = 0;
    for (std::size_t part = 0; part < kParts; ++part) {
      found |= pair_bits<Chunk>(at + part * Chunk::kBytes, pairs) << (part * Chunk::kBytes);
    }
    if (found != 0) return at + std::countr_zero(found);
  }
  for (; static_cast<std::size_t>(end - at) > Chunk::kBytes; at += Chunk::kBytes) {
    const std::uint64_t found = pair_bits<Chunk>(at, pairs);
    if (found != 0) return at + std::countr_zero(found);
  }
  if (end - at > 1 && static_cast<std::size_t>(end - readable) > Chunk::kBytes) {
    const char* const chunk = end - 1 - Chunk::kBytes;
    const std::uint64_t found = pair_bits<Chunk>(chunk, pairs) >> (at - chunk);
    if (found != 0) return at + std::countr_zero(found);
    at = end - 1;
  }
  while (at < end && !begins_pair(at, end, byte_pairs)) ++at;
  return at;
}

bool is_stop(char c, bool blank) {
  return c == ',' || c == '\r' || c == '\n' || c == '\0' || (blank && c == ' ');
}

template <typename Chunk>
const char* find_stop_in(const char* at, const char* end, bool blank) {
  using C = Chunk;
  for (; static_cast<std::size_t>(end - at) >= C::kBytes; at += C::kBytes) {
    const typename C::Bytes bytes = C::load(at);
    typename C::Marks marks = C::either(C::either(C::equal(bytes, ','), C::equal(bytes, '\r')),
                                        C::either(C::equal(bytes, '\n'), C::equal(bytes, '\0')));
    if (blank) marks = C::either(marks, C::equal(bytes, ' '));
    const std::uint64_t found = C::bits(marks);
    if (found != 0) return at + std::countr_zero(found);
  }
  while (at < end && !is_stop(*at, blank)) ++at;
  return at;
}

bool ends_item(char c) {
  return c == ',' || c == '\r' || c == '\n';
}

// Chunk after chunk backwards from `at`, then the first bytes one at a time.
template <typename Chunk>
const char* after_last_item_end_in(const char* from, const char* at) {
  using C = Chunk;
  for (; static_cast<std::size_t>(at - from) >= C::kBytes; at -= C::kBytes) {
    const typename C::Bytes bytes = C::load(at - C::kBytes);
    const std::uint64_t found = C::bits(C::either(
        C::either(C::equal(bytes, ','), C::equal(bytes, '\r')), C::equal(bytes, '\n')));
    if (found != 0) return at - C::kBytes + (64 - std::countl_zero(found));
  }
  while (at > from && !ends_item(at[-1])) --at;
  return at;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

template <typename Chunk>
const char* find_digit_in(const char* at, const char* end) {
  using C = Chunk;
  for (; static_cast<std::size_t>(end - at) >= C::kBytes; at += C::kBytes) {
    const typename C::Bytes bytes = C::load(at);
    // At most '9' and not at most '/': from '0' to '9'.
    const std::uint64_t found =
        C::bits(C::at_most(bytes, '9')) & ~C::bits(C::at_most(bytes, '/'));
    if (found != 0) return at + std::countr_zero(found);
  }
  while (at < end && !is_digit(*at)) ++at;
  return at;
}

}  // namespace

namespace portable {
void classify(const char* at, std::size_t blocks, BlockBits* out) {
  classify_in<WordChunk>(at, blocks, out);
}
LineBits line_bits(const char* at) {
  return line_bits_in<WordChunk>(at);
}
const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs) {
  return find_pair_in<WordChunk>(readable, at, end, pairs);
}
const char* find_stop(const char* at, const char* end, bool blank) {
  return find_stop_in<WordChunk>(at, end, blank);
}
const char* find_digit(const char* at, const char* end) {
  return find_digit_in<WordChunk>(at, end);
}
const char* after_last_item_end(const char* from, const char* at) {
  return after_last_item_end_in<WordChunk>(from, at);
}
}  // namespace portable

#if defined(QLX_SSE2)
namespace sse2 {
void classify(const char* at, std::size_t blocks, BlockBits* out) {
  classify_in<Sse2Chunk>(at, blocks, out);
}
LineBits line_bits(const char* at) {
  return line_bits_in<Sse2Chunk>(at);
}
const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs) {
  return find_pair_in<Sse2Chunk>(readable, at, end, pairs);
}
const char* find_stop(const char* at, const char* end, bool blank) {
  return find_stop_in<Sse2Chunk>(at, end, blank);
}
const char* find_digit(const char* at, const char* end) {
  return find_digit_in<Sse2Chunk>(at, end);
}
const char* after_last_item_end(const char* from, const char* at) {
  return after_last_item_end_in<Sse2Chunk>(from, at);
}
}  // namespace sse2
namespace in_use = sse2;
#else
namespace in_use = portable;
#endif

void classify(const char* at, std::size_t blocks, BlockBits* out) {
  in_use::classify(at, blocks, out);
}

LineBits line_bits(const char* at) {
  return in_use::line_bits(at);
}

const char* find_pair(const char* readable, const char* at, const char* end,
                      const BytePairs& pairs) {
  return in_use::find_pair(readable, at, end, pairs);
}

const char* find_stop(const char* at, const char* end, bool blank) {
  return in_use::find_stop(at, end, blank);
}

const char* find_digit(const char* at, const char* end) {
  return in_use::find_digit(at, end);
}

const char* after_last_item_end(const char* from, const char* at) {
  return in_use::after_last_item_end(from, at);
}

}  // namespace qlx::block_kernels
