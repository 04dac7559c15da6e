// The speed keys of the active classes, for counting every class in one pass over the
// speed data: an item is looked up among all keys at once instead of once per class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class SpeedKeys {
 public:
  SpeedKeys();

  static constexpr std::size_t kMostKeys = 32;

  // The number of the distinct key equal to `key`, counted from 0; a key not seen before
  // is added and gets the next number. More than kMostKeys distinct keys are refused with
  // std::length_error.
  std::size_t add(std::string_view key);
  std::size_t size() const { return keys_.size(); }

  // The number of the key equal to `item` (same length, same bytes), or size() when no key
  // is. Keys and items hold no NUL bytes (the item reader drops them).
  std::size_t find(std::string_view item) const {
    const std::size_t length = item.size();
    if (length > kShortest) return find_long(item);
    const std::uint64_t word = short_word(item);
    for (std::size_t at = place(word, length);; at = (at + 1) & kMask) {
      const Entry& entry = table_[at];
      if (entry.word == word && entry.length == length) return entry.number;
      if (entry.length == kFree) return keys_.size();
    }
  }

 private:
  static constexpr std::size_t kShortest = 8;  // keys up to this length are in the table
  static constexpr std::size_t kTableSize = 64;
  static constexpr std::size_t kMask = kTableSize - 1;
  static constexpr std::uint32_t kFree = 0xFF;

  struct Entry {
    std::uint64_t word = 0;
    std::uint32_t length = kFree;
    std::uint32_t number = 0;
  };

  // The bytes of a text of up to 8 bytes in one word; together with the length it tells
  // the text. From 4 bytes on, the first and the last four (they may overlap).
  static std::uint64_t short_word(std::string_view text) {
    const char* at = text.data();
    const std::size_t length = text.size();
    if (length >= 4) {
      std::uint32_t first = 0;
      std::uint32_t last = 0;
      std::memcpy(&first, at, 4);
      std::memcpy(&last, at + length - 4, 4);
      return first | (std::uint64_t{last} << 32);
    }
    if (length == 0) return 0;
    return std::uint64_t{static_cast<unsigned char>(at[0])} |
           std::uint64_t{static_cast<unsigned char>(at[length / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(at[length - 1])} << 16;
  }

  static std::size_t place(std::uint64_t word, std::size_t length) {
    return static_cast<std::size_t>(((word ^ length) * 0x9E3779B97F4A7C15u) >> 58);
  }

  std::size_t find_long(std::string_view item) const;

  std::array<Entry, kTableSize> table_;
  std::vector<std::string> keys_;
  std::vector<std::size_t> long_keys_;  // numbers of the keys longer than kShortest
};

}  // namespace qlx
