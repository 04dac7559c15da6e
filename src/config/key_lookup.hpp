// Telling at once which of the configuration's speed keys a text equals: the one lookup of
// the bulletin's counts and of the checker's removals, beside the classes whose keys it
// holds. Equal means the same length and the same bytes.
//
// A text of up to eight bytes is one 64-bit word: its bytes, the first in the lowest byte,
// and zeros behind them. Texts without NUL bytes (items have none: the reader drops them)
// differ in their words when they differ at all, so the word alone tells the text. A table
// gives the word of each such key a place of its own, found with one multiplication; any
// other word that comes to that place differs from the key's. The other keys are compared
// one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

namespace qlx {

class KeyLookup {
 public:
  static constexpr std::size_t kLongestWord = 8;  // the longest text that is one word
  // The table has a fixed number of places, so that the shift that finds a place is a
  // constant. Two distinct words come to one place under at most 2 of every 256 odd
  // multipliers, so among 16 words (120 pairs) at most 240 of 256 odd multipliers bring
  // any two together: a multiplier that keeps them apart exists, and the search, which goes
  // through every odd multiplier in time, finds one, mostly within a few attempts. The
  // configuration has fewer speed slots than that.
  static constexpr int kShift = 56;
  static constexpr std::size_t kPlaces = std::size_t{1} << (64 - kShift);
  static constexpr std::size_t kMostKeys = 16;

  // The distinct keys among `keys`, numbered from 0 in the order in which each first comes.
  // More than kMostKeys distinct keys are a fault of the caller, refused with
  // std::length_error.
  explicit KeyLookup(const std::vector<std::string>& keys = {});

  std::size_t size() const { return keys_.size(); }
  const std::string& key(std::size_t number) const { return keys_.at(number); }
  std::size_t longest() const { return longest_; }

  // The number of the key equal to `text`, or size() when no key is.
  std::size_t find(std::string_view text) const {
    if (is_word(text)) {
      const std::size_t at = words().place(word_of(text));
      return words_[at] == word_of(text) ? place_numbers_[at] : size();
    }
    return find_long(text);
  }
  bool contains(std::string_view text) const { return find(text) != size(); }
  // The number of a key of more than eight bytes, or with a NUL byte, equal to `text`;
  // size() when there is none.
  std::size_t find_long(std::string_view text) const;

  // True when `text` has a word of its own: at most eight bytes, none of them NUL.
  static bool is_word(std::string_view text) {
    return text.size() <= kLongestWord && text.find('\0') == std::string_view::npos;
  }
  // The word of a text of up to eight bytes.
  static std::uint64_t word_of(std::string_view text) {
    char bytes[kLongestWord] = {};
    std::memcpy(bytes, text.data(), text.size());
    return byte_scan::load_word(bytes);
  }
  // The same for a text of up to eight bytes at `at`, behind which the bytes up to the
  // eighth can be read.
  static std::uint64_t word_at(const char* at, std::size_t length) {
    return byte_scan::load_word(at) & kLowBytes[length];
  }

  // The table's layout as plain values, for lookups that keep their own copy (so that it
  // stays in registers): the word in place p is `words[p]`, and a word's place is `place`.
  struct Words {
    const std::uint64_t* words;
    std::uint64_t multiplier;

    std::size_t place(std::uint64_t word) const {
      return static_cast<std::size_t>((word * multiplier) >> kShift);
    }
    // True when the key in the place of `word` is that word, decided without a branch.
    bool holds(std::uint64_t word) const { return words[place(word)] == word; }
  };
  Words words() const { return {words_.data(), multiplier_}; }
  // The numbers of the keys that are no word, in the order of their numbers.
  const std::vector<std::size_t>& long_keys() const { return long_keys_; }

 private:
  // The low `n` bytes of a word, for n from 0 to 8.
  static constexpr std::uint64_t kLowBytes[kLongestWord + 1] = {0,
                                                                0xFF,
                                                                0xFFFF,
                                                                0xFFFFFF,
                                                                0xFFFFFFFF,
                                                                0xFFFFFFFFFF,
                                                                0xFFFFFFFFFFFF,
                                                                0xFFFFFFFFFFFFFF,
                                                                ~std::uint64_t{0}};

  void lay_out_words();

  std::vector<std::string> keys_;
  std::size_t longest_ = 0;
  std::vector<std::uint64_t> words_;
  std::uint64_t multiplier_ = 0;
  std::vector<std::size_t> place_numbers_;
  std::vector<std::size_t> long_keys_;
};

}  // namespace qlx
