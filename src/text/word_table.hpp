// Telling at once which of a few short keys a text equals. A text of up to eight bytes is
// one 64-bit word: its bytes, the first in the lowest byte, and zeros behind them. Texts
// without NUL bytes (items have none: the reader drops them) differ in their words when
// they differ at all, so the word alone tells the text. The table gives the word of each
// key a place of its own, found with one multiplication; any other word that comes to that
// place differs from the key's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

namespace qlx {

class WordTable {
 public:
  static constexpr std::size_t kLongest = 8;  // the longest text that is one word
  // The table has a fixed number of places, so that the shift that finds a place is a
  // constant; a layout that keeps up to kMostWords apart is found in a few attempts.
  static constexpr int kShift = 56;
  static constexpr std::size_t kPlaces = std::size_t{1} << (64 - kShift);
  static constexpr std::size_t kMostWords = 48;

  // True when `text` has a word of its own: at most eight bytes, none of them NUL.
  static bool is_word(std::string_view text) {
    return text.size() <= kLongest && text.find('\0') == std::string_view::npos;
  }
  // The word of a text of up to eight bytes.
  static std::uint64_t word_of(std::string_view text) {
    char bytes[kLongest] = {};
    std::memcpy(bytes, text.data(), text.size());
    return byte_scan::load_word(bytes);
  }
  // The same for a text of up to eight bytes at `at`, behind which the bytes up to the
  // eighth can be read.
  static std::uint64_t word_at(const char* at, std::size_t length) {
    return byte_scan::load_word(at) & kLowBytes[length];
  }

  // Lays the table out for the words of the keys, so that no two of them share a place.
  explicit WordTable(const std::vector<std::uint64_t>& words = {});

  std::size_t places() const { return words_.size(); }
  std::size_t place(std::uint64_t word) const {
    return static_cast<std::size_t>((word * multiplier_) >> kShift);
  }
  // The layout, for lookups that keep their own copy: the word in `place` is words()[place],
  // and the place of a word is (word * multiplier()) >> kShift.
  const std::uint64_t* words() const { return words_.data(); }
  std::uint64_t multiplier() const { return multiplier_; }
  // True when the word in `place` is a key's and equals `word`.
  bool holds(std::size_t place, std::uint64_t word) const { return words_[place] == word; }
  // The place of a key's word, or places() when `word` is no key's.
  std::size_t find(std::uint64_t word) const {
    const std::size_t at = place(word);
    return holds(at, word) ? at : places();
  }

 private:
  // The low `n` bytes of a word, for n from 0 to 8.
  static constexpr std::uint64_t kLowBytes[kLongest + 1] = {0,
                                                            0xFF,
                                                            0xFFFF,
                                                            0xFFFFFF,
                                                            0xFFFFFFFF,
                                                            0xFFFFFFFFFF,
                                                            0xFFFFFFFFFFFF,
                                                            0xFFFFFFFFFFFFFF,
                                                            ~std::uint64_t{0}};
  // The word of a free place: a NUL byte first and a byte behind it, which no text's word
  // has.
  static constexpr std::uint64_t kFree = std::uint64_t{0xFF} << 56;

  std::vector<std::uint64_t> words_;
  std::uint64_t multiplier_ = 0;
};

}  // namespace qlx
