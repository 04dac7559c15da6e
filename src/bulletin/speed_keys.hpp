// The speed keys of the active classes and their counts, for counting every class in one
// pass over the speed data: an item is looked up among all keys at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class SpeedKeys {
  static constexpr std::size_t kShortest = 8;  // keys up to this length are in the table
  static constexpr std::uint32_t kFree = 0xFF;

  struct Entry {
    std::uint64_t word = 0;
    std::uint32_t length = kFree;
    std::uint32_t number = 0;
    std::uint64_t count = 0;  // items equal to the key
    std::uint64_t seen = 0;   // items that came to this place
  };

 public:
  static constexpr std::size_t kMostKeys = 32;

  // The number of the distinct key equal to `key`, counted from 0; a key not seen before
  // is added and gets the next number. More than kMostKeys distinct keys are refused with
  // std::length_error.
  std::size_t add(std::string_view key);
  std::size_t size() const { return keys_.size(); }

  // The number of the key equal to `item` (same length, same bytes), or size() when no key
  // is. Keys of up to 8 bytes sit alone in their place of the table, so a short item is
  // decided by one comparison with the key in its place.
  std::size_t find(std::string_view item) const {
    const std::size_t length = item.size();
    if (length > kShortest) return find_long(item);
    const std::uint64_t word = short_word(item);
    const Entry& entry = table_[place(word, length, multiplier_, shift_)];
    return entry.word == word && entry.length == length ? entry.number : keys_.size();
  }

  // Counts items: each adds 1 to the count of the key it equals, if there is one, and to
  // the number of items seen. The lookup is that of find(), without a branch on its
  // outcome, which varies from item to item; both counts go to the place of the item in
  // the table, so that no count is carried from one item to the next. The counter holds
  // its own copy of the table's layout. No key may be added while a counter is in use.
  class Counter {
   public:
    explicit Counter(SpeedKeys& keys)
        : keys_(keys),
          table_(keys.table_.data()),
          multiplier_(keys.multiplier_),
          shift_(keys.shift_) {}

    void operator()(std::string_view item) {
      const std::size_t length = item.size();
      if (length > kShortest) {
        keys_.count_long(item);
        return;
      }
      const std::uint64_t word = short_word(item);
      Entry& entry = table_[place(word, length, multiplier_, shift_)];
      entry.count += static_cast<std::uint64_t>(entry.word == word) &
                     static_cast<std::uint64_t>(entry.length == length);
      ++entry.seen;
    }

   private:
    SpeedKeys& keys_;
    Entry* const table_;
    const std::uint64_t multiplier_;
    const int shift_;
  };

  // How many items counters have counted for key `number`.
  std::uint64_t counted(std::size_t number) const;
  // How many items counters have seen.
  std::uint64_t seen() const;

 private:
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

  // Distinct keys differ in the word or in the length, so for almost every multiplier
  // they differ in the sum below.
  static std::size_t place(std::uint64_t word, std::size_t length, std::uint64_t multiplier,
                           int shift) {
    return static_cast<std::size_t>((word * multiplier + (std::uint64_t{length} << 58)) >> shift);
  }

  // Lays out the table afresh for the short keys, with a multiplier under which no two of
  // them share a place. The counts start from 0.
  void build_table();
  std::size_t find_long(std::string_view item) const;
  void count_long(std::string_view item);

  std::vector<Entry> table_ = std::vector<Entry>(1);
  std::uint64_t multiplier_ = 0;
  int shift_ = 63;
  std::vector<std::string> keys_;
  std::vector<std::size_t> long_keys_;      // numbers of the keys longer than kShortest
  std::vector<std::uint64_t> long_counts_;  // their counts, in the same order
  std::uint64_t long_seen_ = 0;             // items longer than kShortest
};

}  // namespace qlx
