/*
 * Searches for a multiplier that sends each distinct key word to a place of its own, trying one
 * after another until no two clash.
 */
#include "text/word_table.hpp"

#include <algorithm>
#include <stdexcept>

namespace qlx {
namespace {

// The next value of a fixed pseudo-random sequence (splitmix64), odd.
std::uint64_t next_multiplier(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return (z ^ (z >> 31)) | 1u;
}

}  // namespace

WordTable::WordTable(const std::vector<std::uint64_t>& words) {
  std::vector<std::uint64_t> keys = words;
  std::sort(keys.begin(), keys.end());
  // A repeated word would find its own place taken in every attempt, so no layout could succeed.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.size() > kMostWords) throw std::length_error("too many words for the table");
  // The fixed start makes the same keys give the same layout in every run.
  std::uint64_t state = 0;
  for (int attempt = 0; attempt < 4096; ++attempt) {
    multiplier_ = next_multiplier(state);
    words_.assign(kPlaces, kFree);
    bool apart = true;
    for (std::size_t i = 0; i < keys.size() && apart; ++i) {
      std::uint64_t& word = words_[place(keys[i])];
      // A place already taken ends this attempt; the next one clears the whole table first.
      apart = word == kFree;
      word = keys[i];
    }
    if (apart) return;
  }
  throw std::logic_error("no table layout keeps the words apart");
}

}  // namespace qlx
