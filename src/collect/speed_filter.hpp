// The speed filter of GET: which values of TMPSPEED.DAT are speeds, each kept one with its
// mark on the console.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collect/progress.hpp"
#include "console/console.hpp"
#include "files/files.hpp"

namespace qlx {

// Keeps "local" and the values of 3 to 5 characters, each with its progress character but "local".
// A filter that `halts` at a failing write takes no value after the one whose write failed,
// which gets no progress character either.
class ValueFilter {
 public:
  ValueFilter(Console& console, OutFile& speed_data, bool halts)
      : progress_(console), speed_data_(speed_data), halts_(halts) {}

  void take(std::string_view value) {
    if (halted_) [[unlikely]]
      return;
    ++values_;
    if (value != "local" && (value.size() < 3 || value.size() > 5)) {
      progress_.add('d');
      return;
    }
    // The value and its line end in one write.
    std::array<char, 7> line{};
    value.copy(line.data(), value.size());
    line[value.size()] = '\r';
    line[value.size() + 1] = '\n';
    if (!speed_data_.whole_line(std::string_view(line.data(), value.size() + 2)) && halts_) {
      halted_ = true;
      return;
    }
    if (value != "local") progress_.add('s');
  }

  // Takes no value from here on.
  void halt() { halted_ = true; }
  bool halted() const { return halted_; }

  void flush_progress() { progress_.flush(); }
  std::uint64_t values() const { return values_; }

 private:
  Progress progress_;
  OutFile& speed_data_;
  const bool halts_;
  bool halted_ = false;
  std::uint64_t values_ = 0;
};

// A value that arrives in pieces, kept up to one character more than a value that can be
// kept has: enough to decide on a value of any length.
class ValuePieces {
 public:
  void feed(std::string_view piece) {
    head_ += piece.substr(0, kKept - std::min(kKept, head_.size()));
  }
  std::string_view value() const { return head_; }
  void clear() { head_.clear(); }

 private:
  static constexpr std::size_t kKept = 6;
  std::string head_;
};

}  // namespace qlx
