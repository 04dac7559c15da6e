// The block kernel of the build: each class of byte found where it stands, the first pair
// found and nothing read beyond the end; and where the SSE2 kernel is built, the same
// answers from it as from the portable one.
#include "text/block_kernels.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qlx {
namespace {

using block_kernels::BlockBits;
using block_kernels::BytePairs;

constexpr BytePairs kPairs{{'n', 'l'}, {':', ')'}};

// The first position that begins a pair or holds a quote or a NUL byte, one at a time.
std::size_t first_pair(const std::string& text, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; ++at) {
    const char c = text[at];
    if (c == '"' || c == '\0') return at;
    if (at + 1 < end && ((c == 'n' && text[at + 1] == ':') || (c == 'l' && text[at + 1] == ')'))) {
      return at;
    }
  }
  return end;
}

// A text of `size` bytes in a buffer of exactly that size, so that a read beyond its end
// is a fault under the address sanitizer.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  auto bytes = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  return bytes;
}

// A text of `length` bytes of 'x', among which bytes of `alphabet` stand here and there: each
// byte is one of them with a chance of one in a rarity drawn from 1 to `rarest`.
std::string sprinkled(std::mt19937& random, std::size_t length, std::size_t rarest,
                      const std::string& alphabet) {
  std::string text(length, 'x');
  const std::size_t rare = 1 + random() % rarest;
  for (char& c : text) {
    if (random() % rare == 0) c = alphabet[random() % alphabet.size()];
  }
  return text;
}

TEST(BlockKernel, FindsEachClassWhereItStands) {
  std::string text(64, 'x');
  const std::pair<std::size_t, char> placed[] = {{3, ','},   {9, '\r'}, {10, '\n'}, {20, ' '},
                                                 {30, '\t'}, {31, '"'}, {40, '\0'}, {63, ','}};
  for (const auto& [at, c] : placed) text[at] = c;
  BlockBits bits;
  block_kernels::classify(text.data(), 1, &bits);
  EXPECT_EQ(bits.comma, (std::uint64_t{1} << 3) | (std::uint64_t{1} << 63));
  EXPECT_EQ(bits.carriage_return, std::uint64_t{1} << 9);
  EXPECT_EQ(bits.line_feed, std::uint64_t{1} << 10);
  EXPECT_EQ(bits.blank, std::uint64_t{1} << 20);
  EXPECT_EQ(bits.tab_or_quote, (std::uint64_t{3} << 30));
  EXPECT_EQ(bits.nul, std::uint64_t{1} << 40);
}

TEST(BlockKernel, FindsTheFirstPairWithinTheEnd) {
  std::mt19937 random(1997);
  const std::string alphabet = std::string("\"ab:)nlnl::))") + '\0';
  for (int round = 0; round < 5000; ++round) {
    const std::string text = sprinkled(random, random() % 150, 40, alphabet);
    const std::unique_ptr<char[]> bytes = exact_copy(text);
    for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 9) {
      const char* const at = bytes.get() + from;
      const char* const end = bytes.get() + text.size();
      const std::size_t expected = first_pair(text, from, text.size());
      ASSERT_EQ(static_cast<std::size_t>(block_kernels::find_pair(at, end, kPairs) - bytes.get()),
                expected)
          << ::testing::PrintToString(text) << " from " << from;
      // With the bytes before `at` readable, the last ones are looked at in one chunk.
      ASSERT_EQ(block_kernels::find_pair(bytes.get(), at, end, kPairs) - bytes.get(), expected)
          << ::testing::PrintToString(text) << " from " << from << ", readable from 0";
    }
  }
  // A pair whose second byte lies beyond the end is none.
  const std::string search = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxnxl)xn:";
  const char* const end = search.data() + search.size();
  EXPECT_EQ(block_kernels::find_pair(search.data(), end, kPairs) - search.data(), 42);
  EXPECT_EQ(block_kernels::find_pair(search.data(), search.data() + 43, kPairs) - search.data(),
            43);
}

TEST(BlockKernel, FindsWhereTheItemBeforeAPositionBegins) {
  std::mt19937 random(1024);
  const std::string alphabet = std::string(",\r\n \t\"ab") + '\0';
  for (int round = 0; round < 3000; ++round) {
    const std::string text = sprinkled(random, random() % 90, 30, alphabet);
    const std::unique_ptr<char[]> bytes = exact_copy(text);
    for (std::size_t at = 0; at <= text.size(); at += 1 + random() % 7) {
      const std::size_t from = random() % (at + 1);
      const std::size_t stop = text.find_last_of(",\r\n", at == 0 ? 0 : at - 1);
      const std::size_t expected =
          stop == std::string::npos || stop < from || at == 0 ? from : stop + 1;
      ASSERT_EQ(
          block_kernels::after_last_item_end(bytes.get() + from, bytes.get() + at) - bytes.get(),
          expected)
          << ::testing::PrintToString(text) << " from " << from << " to " << at;
    }
  }
}

TEST(BlockKernel, FindsTheFirstDigitWithinTheEnd) {
  std::mt19937 random(24);
  // Every byte around the digits: '/' and ':' next to them, and bytes beyond 127.
  const std::string alphabet = std::string("/0123456789:a\xb0\xb9\xff ") + '\0';
  for (int round = 0; round < 3000; ++round) {
    const std::string text = sprinkled(random, random() % 90, 30, alphabet);
    const std::unique_ptr<char[]> bytes = exact_copy(text);
    for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 7) {
      const std::size_t digit = text.find_first_of("0123456789", from);
      const char* const found =
          block_kernels::find_digit(bytes.get() + from, bytes.get() + text.size());
      ASSERT_EQ(static_cast<std::size_t>(found - bytes.get()),
                digit == std::string::npos ? text.size() : digit)
          << ::testing::PrintToString(text) << " from " << from;
      ASSERT_EQ(block_kernels::portable::find_digit(bytes.get() + from, bytes.get() + text.size()),
                found);
    }
  }
}

// Every kernel that the build has finds the first comma, CR, LF or NUL byte, and with
// `blank` the first blank too, wherever the search begins and ends.
TEST(BlockKernel, EachKernelFindsTheFirstStopWithinTheEnd) {
  using FindStop = const char* (*)(const char*, const char*, bool);
  const std::pair<const char*, FindStop> kernels[] = {
    {"portable", block_kernels::portable::find_stop},
#if defined(QLX_SSE2)
    {"sse2", block_kernels::sse2::find_stop},
#endif
    {"in use", block_kernels::find_stop},
  };
  std::mt19937 random(4097);
  const std::string alphabet = std::string(",\r\n \t\"a\xff") + '\0';
  for (int round = 0; round < 3000; ++round) {
    const std::string text = sprinkled(random, random() % 150, 40, alphabet);
    const std::unique_ptr<char[]> bytes = exact_copy(text);
    for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 9) {
      for (const bool blank : {false, true}) {
        const std::size_t stop = text.find_first_of(
            blank ? std::string(",\r\n ", 4) + '\0' : std::string(",\r\n\0", 4), from);
        const std::size_t expected = stop == std::string::npos ? text.size() : stop;
        for (const auto& [name, find_stop] : kernels) {
          ASSERT_EQ(
              static_cast<std::size_t>(
                  find_stop(bytes.get() + from, bytes.get() + text.size(), blank) - bytes.get()),
              expected)
              << name << ": " << ::testing::PrintToString(text) << " from " << from
              << (blank ? ", blanks too" : "");
        }
      }
    }
  }
}

#if defined(QLX_SSE2)
bool same_bits(const BlockBits& a, const BlockBits& b) {
  return a.comma == b.comma && a.carriage_return == b.carriage_return &&
         a.line_feed == b.line_feed && a.blank == b.blank && a.tab_or_quote == b.tab_or_quote &&
         a.nul == b.nul;
}

TEST(BlockKernel, Sse2GivesWhatThePortableOneGives) {
  std::mt19937 random(2026);
  const std::string alphabet = std::string(",\r\n \t\"ab:)nl") + '\0' + "\x1a\xff";
  for (int round = 0; round < 2000; ++round) {
    const std::string text = sprinkled(random, 64 * 5, 8, alphabet);
    std::vector<BlockBits> portable(5);
    std::vector<BlockBits> sse2(5);
    block_kernels::portable::classify(text.data(), 5, portable.data());
    block_kernels::sse2::classify(text.data(), 5, sse2.data());
    for (std::size_t block = 0; block < 5; ++block) {
      ASSERT_TRUE(same_bits(sse2[block], portable[block])) << "block " << block;
    }
    const char* const end = text.data() + random() % (text.size() + 1);
    for (const char* from = text.data(); from <= end; from += 1 + random() % 30) {
      ASSERT_EQ(block_kernels::sse2::find_pair(from, from, end, kPairs),
                block_kernels::portable::find_pair(from, from, end, kPairs))
          << "from " << (from - text.data()) << " to " << (end - text.data());
      ASSERT_EQ(block_kernels::sse2::find_pair(text.data(), from, end, kPairs),
                block_kernels::portable::find_pair(text.data(), from, end, kPairs))
          << "from " << (from - text.data()) << " to " << (end - text.data()) << ", readable";
      ASSERT_EQ(block_kernels::sse2::after_last_item_end(text.data(), from),
                block_kernels::portable::after_last_item_end(text.data(), from))
          << "to " << (from - text.data());
    }
  }
}
#endif

}  // namespace
}  // namespace qlx
