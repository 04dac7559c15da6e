/*
 * Numbers the distinct speed keys and counts the items equal to each. Keys of up to eight bytes
 * are found through a word table and counted in its cells, longer ones by comparing them in turn.
 * All keys go in before a counter is made, because it holds pointers into the table and the cells,
 * which add lays out again.
 */
#include "bulletin/speed_keys.hpp"

#include <algorithm>
#include <stdexcept>

namespace qlx {

std::size_t SpeedKeys::add(std::string_view key) {
  const std::size_t known = find(key);
  if (known != keys_.size()) return known;
  // A known key has already returned, so with 32 keys held a repeat still gets its number and only
  // a 33rd distinct key throws, before anything has changed.
  if (keys_.size() == kMostKeys) throw std::length_error("too many speed keys");
  const std::size_t number = keys_.size();
  keys_.emplace_back(key);
  longest_ = std::max(longest_, key.size());
  if (!WordTable::is_word(key)) {
    long_keys_.push_back(number);
    long_counts_.push_back(0);
    return number;
  }
  // Keys are added before any item is counted; the counts of a table laid out afresh start
  // from 0.
  std::vector<std::uint64_t> words;
  for (const std::string& each : keys_) {
    if (WordTable::is_word(each)) words.push_back(WordTable::word_of(each));
  }
  table_ = WordTable(words);
  cells_.assign(2 * table_.places(), 0);
  place_numbers_.assign(table_.places(), 0);
  for (std::size_t each = 0; each < keys_.size(); ++each) {
    if (WordTable::is_word(keys_[each])) {
      // Places are not key numbers: after "300", a nine-byte key and "1200", the places of the two
      // words lead to 0 and 2.
      place_numbers_[table_.place(WordTable::word_of(keys_[each]))] = each;
    }
  }
  return number;
}

std::size_t SpeedKeys::find(std::string_view item) const {
  if (WordTable::is_word(item)) {
    const std::size_t place = table_.find(WordTable::word_of(item));
    return place == table_.places() ? keys_.size() : place_numbers_[place];
  }
  for (const std::size_t number : long_keys_) {
    if (keys_[number] == item) return number;
  }
  return keys_.size();
}

void SpeedKeys::count_long(std::string_view item) {
  ++other_seen_;
  for (std::size_t i = 0; i < long_keys_.size(); ++i) {
    if (keys_[long_keys_[i]] == item) ++long_counts_[i];
  }
}

std::uint64_t SpeedKeys::counted(std::size_t number) const {
  // The size() that find gives for an unknown item is no key number, and at() throws
  // std::out_of_range for it.
  const std::string& key = keys_.at(number);
  if (WordTable::is_word(key)) return cells_[2 * table_.place(WordTable::word_of(key)) + 1];
  for (std::size_t i = 0; i < long_keys_.size(); ++i) {
    if (long_keys_[i] == number) return long_counts_[i];
  }
  return 0;
}

void SpeedKeys::add_counts(const SpeedKeys& other) {
  // Counts are added by position, so both objects must have the same table layout and the same
  // order of long keys.
  for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i] += other.cells_[i];
  for (std::size_t i = 0; i < long_counts_.size(); ++i) long_counts_[i] += other.long_counts_[i];
  other_seen_ += other.other_seen_;
}

std::uint64_t SpeedKeys::seen() const {
  std::uint64_t items = other_seen_;
  for (const std::uint64_t count : cells_) items += count;
  return items;
}

}  // namespace qlx
