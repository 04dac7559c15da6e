// The progress characters of GET: one per logon or value, running on along the console
// line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.hpp"

namespace qlx {

// Writes progress characters to the console, in runs of as many as fit on the rest of the
// line, which the console shows exactly as characters written one by one. Nothing else may
// write to the console until the run so far is written (flush, or the end of the Progress).
class Progress {
 public:
  explicit Progress(Console& console) : console_(console) { start_run(); }
  ~Progress() { flush(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void add(char character) {
    run_[size_++] = character;
    if (size_ == room_) flush();
  }

  // Writes the characters of the run so far.
  void flush() {
    if (size_ == 0) return;
    console_.text(std::string_view(run_.data(), size_));
    size_ = 0;
    start_run();
  }

 private:
  void start_run() {
    // Right after column 80 the next character begins a new line.
    const int column = console_.column();
    room_ = column > Console::kWidth ? Console::kWidth
                                     : static_cast<std::size_t>(Console::kWidth + 1 - column);
  }

  Console& console_;
  std::array<char, Console::kWidth> run_{};
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

}  // namespace qlx
