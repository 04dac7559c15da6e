// The keyboard: one typed line at a time, read in pieces, so that a line of any length
// costs no more memory than a short one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace qlx {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next typed line; false when the input is exhausted. A line begun before
  // and not read to its end is passed over first.
  virtual bool start_line() = 0;
  // Up to `size` bytes of the line begun by start_line, without its line end; 0 once the
  // line has ended.
  virtual std::size_t read_line(char* into, std::size_t size) = 0;
  // True when a terminal shows what is typed; otherwise the program shows the answer.
  virtual bool shows_typing() const = 0;
};

// Standard input. A line ends at LF, or at the end of the input; a CR right before its end
// is not part of it.
class StandardInputKeyboard final : public Keyboard {
 public:
  StandardInputKeyboard();
  bool start_line() override;
  std::size_t read_line(char* into, std::size_t size) override;
  bool shows_typing() const override { return terminal_; }

 private:
  bool terminal_;
  bool in_line_ = false;  // a line has begun and has not ended
};

enum class Question {
  questioning,  // "?" and a blank follow the prompt
  plain,        // the prompt alone
};

// An answer of more characters than this equals no answer the program asks for; it comes
// back cut to its first kLongestAnswer + 1 characters.
inline constexpr std::size_t kLongestAnswer = 1024;

// Shows the prompt and reads one item of a typed line. A line of more than one item is
// answered with "Redo from start" and the question is asked again. An exhausted input
// gives an empty answer.
std::string ask(Console& console, Keyboard& keyboard, std::string_view prompt, Question form);

}  // namespace qlx
