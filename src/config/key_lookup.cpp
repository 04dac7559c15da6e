#include "config/key_lookup.hpp"

#include <algorithm>
#include <stdexcept>

#include "config/configuration.hpp"

namespace qlx {

static_assert(kSpeedSlots <= KeyLookup::kMostKeys,
              "every speed key of a configuration has a place");

namespace {

// The word of a free place: a NUL byte first and a byte behind it, which no text's word
// has.
constexpr std::uint64_t kFree = std::uint64_t{0xFF} << 56;

// The next value of a fixed pseudo-random sequence (splitmix64), odd. The state goes
// through every 64-bit value and the mix is one to one, so in time every odd value comes.
std::uint64_t next_multiplier(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return (z ^ (z >> 31)) | 1u;
}

}  // namespace

KeyLookup::KeyLookup(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) continue;
    if (keys_.size() == kMostKeys) throw std::length_error("too many keys");
    if (!is_word(key)) long_keys_.push_back(keys_.size());
    keys_.push_back(key);
    longest_ = std::max(longest_, key.size());
  }
  lay_out_words();
}

// Tries multipliers until one puts every key's word in a place of its own, which one does
// for up to kMostKeys words.
void KeyLookup::lay_out_words() {
  std::uint64_t state = 0;
  for (;;) {
    multiplier_ = next_multiplier(state);
    words_.assign(kPlaces, kFree);
    place_numbers_.assign(kPlaces, 0);
    bool apart = true;
    for (std::size_t number = 0; number < keys_.size() && apart; ++number) {
      if (!is_word(keys_[number])) continue;
      const std::uint64_t word = word_of(keys_[number]);
      const std::size_t at = words().place(word);
      apart = words_[at] == kFree;
      words_[at] = word;
      place_numbers_[at] = number;
    }
    if (apart) return;
  }
}

std::size_t KeyLookup::find_long(std::string_view text) const {
  for (const std::size_t number : long_keys_) {
    if (keys_[number] == text) return number;
  }
  return size();
}

}  // namespace qlx
