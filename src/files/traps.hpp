// Error traps: what a failing step (open, read, write, close, delete, a directory step, an
// end-of-file test) leads to. Exactly one trap is in force at any moment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class Console;

// Thrown to end the program from deep inside a command; main() catches it, the files are
// closed as the stack unwinds, and the program ends with exit status 0.
struct ProgramEnd {};

class Traps {
 public:
  Traps(Console& console, std::string& current_text, const std::string& version_string)
      : console_(console), current_text_(current_text), version_string_(version_string) {}

  void install_none() { kind_ = Kind::none; }
  // On a failing step: the version_string and the message lines on the console, then the end.
  void install_stop(std::vector<std::string> lines);
  // On a failing step: current_text becomes empty and the run goes on with the next step.
  void install_skip() { kind_ = Kind::skip; }

  bool skipping() const { return kind_ == Kind::skip; }

  // Hands a failed step to the trap in force. Returns only under the skip trap.
  void fail(std::string_view step);

 private:
  enum class Kind { none, stop, skip };

  Console& console_;
  std::string& current_text_;
  const std::string& version_string_;
  Kind kind_ = Kind::none;
  std::vector<std::string> lines_;
};

}  // namespace qlx
