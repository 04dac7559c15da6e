// The counts of one pass over the speed data: for each speed key the items equal to it,
// and all items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/key_lookup.hpp"

namespace qlx {

class KeyCounts {
 public:
  explicit KeyCounts(const KeyLookup& keys);

  const KeyLookup& keys() const { return keys_; }

  // Counts items: each adds 1 to the count of the key it equals, if there is one, and to
  // the number of items seen. The count of an item of up to eight bytes has no branch on
  // its outcome, which varies from item to item: the count in the item's place of the
  // table grows by whether the key there is the item. A counter is meant to be a local of
  // the loop that counts, so that its state stays in registers.
  class Counter {
   public:
    explicit Counter(KeyCounts& counts)
        : counts_(counts), words_(counts.keys_.words()), cells_(counts.cells_.data()) {}

    // For an item behind whose start eight bytes can be read (as visit_plain_items gives
    // them).
    void count_in_buffer(std::string_view item) {
      const std::size_t length = item.size();
      if (length > KeyLookup::kLongestWord) {
        counts_.count_long(item);
        return;
      }
      count_word(KeyLookup::word_at(item.data(), length));
    }
    void operator()(std::string_view item) {
      if (item.size() > KeyLookup::kLongestWord) {
        counts_.count_long(item);
        return;
      }
      count_word(KeyLookup::word_of(item));
    }

   private:
    // One count grows for each item: that of its place, for an item equal to the key there
    // or for any other.
    void count_word(std::uint64_t word) {
      const std::size_t place = words_.place(word);
      ++cells_[2 * place + static_cast<std::size_t>(words_.words[place] == word)];
    }

    KeyCounts& counts_;
    const KeyLookup::Words words_;
    std::uint64_t* const cells_;
  };

  // An item that is known to equal no key (one longer than every key).
  void count_other() { ++other_seen_; }

  // How many items have been counted for key `number` of the lookup.
  std::uint64_t counted(std::size_t number) const;
  // How many items have been counted.
  std::uint64_t seen() const;

 private:
  void count_long(std::string_view item);

  const KeyLookup& keys_;
  // Two counts for each place of the table: cell 2p + 1 the items equal to the key in place
  // p, cell 2p the other items that came to it.
  std::vector<std::uint64_t> cells_;
  std::vector<std::uint64_t> long_counts_;  // for each key that is no word, in their order
  std::uint64_t other_seen_ = 0;            // items of more than eight bytes
};

}  // namespace qlx
