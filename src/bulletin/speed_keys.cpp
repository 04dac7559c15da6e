#include "bulletin/speed_keys.hpp"

#include <stdexcept>

namespace qlx {
namespace {

// The next value of a fixed pseudo-random sequence (splitmix64).
std::uint64_t next_multiplier(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return (z ^ (z >> 31)) | 1u;
}

}  // namespace

std::size_t SpeedKeys::add(std::string_view key) {
  const std::size_t known = find(key);
  if (known != keys_.size()) return known;
  if (keys_.size() == kMostKeys) throw std::length_error("too many speed keys");
  const std::size_t number = keys_.size();
  keys_.emplace_back(key);
  if (key.size() > kShortest) {
    long_keys_.push_back(number);
    long_counts_.push_back(0);
  } else {
    build_table();
  }
  return number;
}

// Keys are added before any item is counted; the counts of a table laid out afresh start
// from 0.
void SpeedKeys::build_table() {
  std::uint64_t state = 0;
  for (int bits = 7; bits <= 16; ++bits) {
    shift_ = 64 - bits;
    for (int attempt = 0; attempt < 256; ++attempt) {
      multiplier_ = next_multiplier(state);
      table_.assign(std::size_t{1} << bits, Entry{});
      bool apart = true;
      for (std::size_t number = 0; number < keys_.size() && apart; ++number) {
        const std::string& key = keys_[number];
        if (key.size() > kShortest) continue;
        Entry& entry = table_[place(short_word(key), key.size(), multiplier_, shift_)];
        apart = entry.length == kFree;
        entry = Entry{short_word(key), static_cast<std::uint32_t>(key.size()),
                      static_cast<std::uint32_t>(number)};
      }
      if (apart) return;
    }
  }
  throw std::logic_error("no table layout keeps the speed keys apart");
}

void SpeedKeys::count_long(std::string_view item) {
  ++long_seen_;
  for (std::size_t i = 0; i < long_keys_.size(); ++i) {
    if (keys_[long_keys_[i]] == item) ++long_counts_[i];
  }
}

std::uint64_t SpeedKeys::counted(std::size_t number) const {
  const std::string& key = keys_.at(number);
  if (key.size() > kShortest) {
    for (std::size_t i = 0; i < long_keys_.size(); ++i) {
      if (long_keys_[i] == number) return long_counts_[i];
    }
  }
  return table_[place(short_word(key), key.size(), multiplier_, shift_)].count;
}

std::uint64_t SpeedKeys::seen() const {
  std::uint64_t items = long_seen_;
  for (const Entry& entry : table_) items += entry.seen;
  return items;
}

std::size_t SpeedKeys::find_long(std::string_view item) const {
  for (const std::size_t number : long_keys_) {
    if (keys_[number] == item) return number;
  }
  return keys_.size();
}

}  // namespace qlx
