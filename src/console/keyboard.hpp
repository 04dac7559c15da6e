// The keyboard: one typed line at a time.
#pragma once

#include <string>
#include <string_view>

#include "console/console.hpp"

namespace qlx {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One typed line without its line end; false when the input is exhausted.
  virtual bool read_line(std::string& line) = 0;
  // True when a terminal shows what is typed; otherwise the program shows the answer.
  virtual bool shows_typing() const = 0;
};

// Standard input.
class StandardInputKeyboard final : public Keyboard {
 public:
  StandardInputKeyboard();
  bool read_line(std::string& line) override;
  bool shows_typing() const override { return terminal_; }

 private:
  bool terminal_;
};

enum class Question {
  questioning,  // "?" and a blank follow the prompt
  plain,        // the prompt alone
};

// Shows the prompt and reads one item of a typed line. A line of more than one item is
// answered with "Redo from start" and the question is asked again. An exhausted input
// gives an empty answer.
std::string ask(Console& console, Keyboard& keyboard, std::string_view prompt, Question form);

}  // namespace qlx
