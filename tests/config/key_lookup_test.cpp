// The one lookup of the keys that the bulletin counts and the checker removes.
#include "config/key_lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qlx {
namespace {

TEST(KeyLookup, FindsOnlyTheKeyThatIsEqualInLengthAndEveryByte) {
  const std::vector<std::string> keys = {"local",
                                         "2400",
                                         "300",
                                         "",
                                         "a",
                                         "12345678",
                                         "123456789",
                                         "14400",
                                         "1111",
                                         "01111",
                                         "11110",
                                         "ab",
                                         std::string("24\0", 3)};
  const KeyLookup lookup(keys);
  ASSERT_EQ(lookup.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(lookup.find(keys[i]), i) << keys[i];
    EXPECT_TRUE(lookup.contains(keys[i])) << keys[i];
  }
  for (const std::string item :
       {"LOCAL", "Local", "02400", "240",     "24000",      "2400 ",    " 2400", "30",
        "3000",  "b",     "aa",    "1234567", "1234567890", "12345679", "111",   "11111",
        "0111",  "abc",   "ba",    "2400\t",  "144OO",      "24"}) {
    EXPECT_EQ(lookup.find(item), lookup.size()) << item;
    EXPECT_FALSE(lookup.contains(item)) << item;
  }
  EXPECT_EQ(lookup.longest(), 9u);
}

TEST(KeyLookup, AKeyGivenTwiceKeepsItsFirstNumber) {
  const KeyLookup lookup({"2400", "9600", "2400", "a key of some length", "a key of some length"});
  EXPECT_EQ(lookup.size(), 3u);
  EXPECT_EQ(lookup.find("2400"), 0u);
  EXPECT_EQ(lookup.find("9600"), 1u);
  EXPECT_EQ(lookup.find("a key of some length"), 2u);
}

TEST(KeyLookup, HoldsUpToItsLimitOfKeys) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < KeyLookup::kMostKeys; ++i) keys.push_back(std::to_string(i * 1200));
  keys.push_back("0");  // known already
  const KeyLookup lookup(keys);
  for (std::size_t i = 0; i < KeyLookup::kMostKeys; ++i) {
    EXPECT_EQ(lookup.find(std::to_string(i * 1200)), i);
  }
  keys.push_back("one more");
  EXPECT_THROW(KeyLookup{keys}, std::length_error);
}

// Sets of as many words as a lookup holds, of few bytes that differ little, as speed keys
// do: each gets a table that keeps them apart.
TEST(KeyLookup, EverySetOfWordsUpToTheLimitIsLaidOut) {
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 33;
  };
  for (int set = 0; set < 2000; ++set) {
    std::vector<std::string> keys;
    while (keys.size() < KeyLookup::kMostKeys) {
      std::string key(1 + next() % 8, '0');
      for (char& c : key) c = static_cast<char>('0' + next() % 3);
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    const KeyLookup lookup(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(lookup.find(keys[i]), i) << keys[i];
  }
}

// The lookup by word, as the fast paths make it on an item in the read buffer: decided by
// the item's own bytes, whatever follows them.
TEST(KeyLookup, AWordInTheBufferIsLookedUpByItsOwnBytes) {
  const KeyLookup lookup({"2400", "24", ""});
  const KeyLookup::Words words = lookup.words();
  // Eight bytes behind the start of every item can be read, as in the reader's buffer.
  const std::string buffer = "2400\r\n24000\r\nlocal\r\n" + std::string(8, 'x');
  EXPECT_TRUE(words.holds(KeyLookup::word_at(buffer.data(), 4)));
  EXPECT_TRUE(words.holds(KeyLookup::word_at(buffer.data(), 2)));
  EXPECT_TRUE(words.holds(KeyLookup::word_at(buffer.data(), 0)));
  EXPECT_FALSE(words.holds(KeyLookup::word_at(buffer.data() + 6, 5)));
  EXPECT_TRUE(words.holds(KeyLookup::word_at(buffer.data() + 6, 2)));
  EXPECT_FALSE(words.holds(KeyLookup::word_at(buffer.data() + 13, 5)));
  EXPECT_FALSE(words.holds(KeyLookup::word_at(buffer.data() + 14, 1)));
}

}  // namespace
}  // namespace qlx
