// Test doubles for the console, keyboard and clock.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/keyboard.hpp"

namespace qlx::test {

struct RecordedChar {
  char c;
  int foreground;
  int background;
};

// Records the console output line by line, with the colours of every character.
class RecorderSink final : public ConsoleSink {
 public:
  void put(std::string_view characters) override {
    for (const char c : characters) lines.back().push_back({c, foreground_, background_});
  }
  void line_break() override { lines.emplace_back(); }
  void colours(int foreground, int background) override {
    foreground_ = foreground;
    background_ = background;
  }
  void clear_screen() override { ++clears; }
  void bell() override { ++bells; }
  void flush() override {}

  // The lines joined by "\n"; the open last line is included without a line end.
  std::string transcript() const {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      for (const RecordedChar& rc : lines[i]) text += rc.c;
    }
    return text;
  }

  std::vector<std::vector<RecordedChar>> lines{1};
  int clears = 0;
  int bells = 0;

 private:
  int foreground_ = kDefaultColour;
  int background_ = kDefaultColour;
};

// Answers questions from a list of typed lines; then the input is exhausted.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::vector<std::string> typed) : typed_(typed.begin(), typed.end()) {}
  bool start_line() override {
    if (typed_.empty()) return false;
    line_ = typed_.front();
    typed_.pop_front();
    at_ = 0;
    return true;
  }
  std::size_t read_line(char* into, std::size_t size) override {
    const std::size_t count = std::min(size, line_.size() - at_);
    line_.copy(into, count, at_);
    at_ += count;
    return count;
  }
  bool shows_typing() const override { return false; }

 private:
  std::deque<std::string> typed_;
  std::string line_;
  std::size_t at_ = 0;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(ClockReading reading = {2026, 12, 22, 10, 30, 0, 0}) : reading_(reading) {}
  ClockReading now() override { return reading_; }

 private:
  ClockReading reading_;
};

}  // namespace qlx::test
