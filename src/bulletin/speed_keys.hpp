// The speed keys of the active classes and their counts, for counting every class in one
// pass over the speed data: an item is looked up among all keys at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/word_table.hpp"

namespace qlx {

class SpeedKeys {
 public:
  static constexpr std::size_t kMostKeys = 32;

  // The number of the distinct key equal to `key`, counted from 0; a key not seen before
  // is added and gets the next number. More than kMostKeys distinct keys are refused with
  // std::length_error.
  std::size_t add(std::string_view key);
  std::size_t size() const { return keys_.size(); }
  // The length of the longest key.
  std::size_t longest() const { return longest_; }

  // The number of the key equal to `item` (same length, same bytes), or size() when no key
  // is. A key of up to eight bytes is found by its word alone (see WordTable).
  std::size_t find(std::string_view item) const;

  // Counts items: each adds 1 to the count of the key it equals, if there is one, and to
  // the number of items seen. The lookup of an item of up to eight bytes has no branch on
  // its outcome, which varies from item to item: the count in the item's place of the
  // table grows by whether the key there is the item. No key may be added while a counter
  // is in use.
  class Counter {
   public:
    explicit Counter(SpeedKeys& keys)
        : keys_(keys),
          words_(keys.table_.words()),
          multiplier_(keys.table_.multiplier()),
          cells_(keys.cells_.data()) {}

    // For an item behind whose start eight bytes can be read (as visit_plain_items gives
    // them).
    void count_in_buffer(std::string_view item) {
      const std::size_t length = item.size();
      if (length > WordTable::kLongest) {
        keys_.count_long(item);
        return;
      }
      count_word(WordTable::word_at(item.data(), length));
    }
    void operator()(std::string_view item) {
      if (item.size() > WordTable::kLongest) {
        keys_.count_long(item);
        return;
      }
      count_word(WordTable::word_of(item));
    }
    // An item that is known to equal no key (one longer than every key).
    void count_other() { ++keys_.other_seen_; }

   private:
    // The counter's own copy of the table's layout, which no count it adds can change.
    // One count grows for each item: that of its place, for an item equal to the key there
    // or for any other.
    void count_word(std::uint64_t word) {
      const auto place = static_cast<std::size_t>((word * multiplier_) >> WordTable::kShift);
      ++cells_[2 * place + static_cast<std::size_t>(words_[place] == word)];
    }

    SpeedKeys& keys_;
    const std::uint64_t* const words_;
    const std::uint64_t multiplier_;
    std::uint64_t* const cells_;
  };

  // Adds the counts of `other`, a copy of these keys that counted items of its own.
  void add_counts(const SpeedKeys& other);

  // How many items counters have counted for key `number`.
  std::uint64_t counted(std::size_t number) const;
  // How many items counters have seen.
  std::uint64_t seen() const;

 private:
  void count_long(std::string_view item);

  std::vector<std::string> keys_;
  std::size_t longest_ = 0;
  WordTable table_;  // the words of the keys that are one word
  // Two counts for each place of the table: cell 2p + 1 the items equal to the key in place
  // p, cell 2p the other items that came to it.
  std::vector<std::uint64_t> cells_ = std::vector<std::uint64_t>(2 * table_.places());
  std::vector<std::size_t> place_numbers_ = std::vector<std::size_t>(table_.places());
  std::vector<std::size_t> long_keys_;      // numbers of the other keys
  std::vector<std::uint64_t> long_counts_;  // their counts, in the same order
  std::uint64_t other_seen_ = 0;            // items of more than eight bytes
};

}  // namespace qlx
