/*
 * Keeps the tallies that a Counter fills, short items straight in the table's cells and longer
 * ones through count_long, and adds them up once the pass is over.
 */
#include "bulletin/key_counts.hpp"

namespace qlx {

KeyCounts::KeyCounts(const KeyLookup& keys)
    : keys_(keys), cells_(2 * KeyLookup::kPlaces), long_counts_(keys.long_keys().size()) {}

void KeyCounts::count_long(std::string_view item) {
  ++other_seen_;
  const std::size_t number = keys_.find_long(item);
  const std::vector<std::size_t>& long_keys = keys_.long_keys();
  for (std::size_t i = 0; i < long_keys.size(); ++i) {
    if (long_keys[i] == number) ++long_counts_[i];
  }
}

std::uint64_t KeyCounts::counted(std::size_t number) const {
  const std::string& key = keys_.key(number);
  if (KeyLookup::is_word(key)) return cells_[2 * keys_.words().place(KeyLookup::word_of(key)) + 1];
  const std::vector<std::size_t>& long_keys = keys_.long_keys();
  for (std::size_t i = 0; i < long_keys.size(); ++i) {
    if (long_keys[i] == number) return long_counts_[i];
  }
  return 0;
}

std::uint64_t KeyCounts::seen() const {
  // Each item raises either one cell or other_seen_, so long items that equal a key are already in
  // here, and adding long_counts_ would count them twice.
  std::uint64_t items = other_seen_;
  for (const std::uint64_t count : cells_) items += count;
  return items;
}

}  // namespace qlx
