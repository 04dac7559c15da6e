#include "bulletin/speed_keys.hpp"

#include <stdexcept>

namespace qlx {

SpeedKeys::SpeedKeys() {
  table_.fill(Entry{});
}

std::size_t SpeedKeys::add(std::string_view key) {
  const std::size_t known = find(key);
  if (known != keys_.size()) return known;
  if (keys_.size() == kMostKeys) throw std::length_error("too many speed keys");
  const std::size_t number = keys_.size();
  keys_.emplace_back(key);
  if (key.size() > kShortest) {
    long_keys_.push_back(number);
    return number;
  }
  const std::uint64_t word = short_word(key);
  std::size_t at = place(word, key.size());
  while (table_[at].length != kFree) at = (at + 1) & kMask;
  table_[at] =
      Entry{word, static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(number)};
  return number;
}

std::size_t SpeedKeys::find_long(std::string_view item) const {
  for (const std::size_t number : long_keys_) {
    if (keys_[number] == item) return number;
  }
  return keys_.size();
}

}  // namespace qlx
