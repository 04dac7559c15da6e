// Error traps: what a failing step (open, read, write, close, delete, a directory step, an
// end-of-file test) leads to. Exactly one trap is in force at any moment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/files.hpp"

namespace qlx {

class Console;
class ErrorStream;

// Thrown to end the run from deep inside a command, once a stop has shown its lines; main()
// catches it, the files are closed as the stack unwinds, and the run ends as one that
// stopped (exit status 1 under QLX_EXIT_STATUS, else 0).
struct ProgramEnd {};

class Traps final : public FailureReporter {
  enum class Kind { none, stop, skip };

 public:
  Traps(Console& console, ErrorStream& errors, std::string& current_text,
        const std::string& version_string)
      : console_(console),
        errors_(errors),
        current_text_(current_text),
        version_string_(version_string) {}

  // On a failing step: the version_string and the message lines on the console, and the
  // failure on standard error, followed by "; " and `note` when there is one; then the end.
  void install_stop(std::vector<std::string> lines, std::string note = {});
  // On a failing step: current_text becomes empty and the run goes on with the next step.
  void install_skip() { kind_ = Kind::skip; }

  bool skipping() const { return kind_ == Kind::skip; }

  // The trap in force, to be put back in force later.
  class InForce {
    friend class Traps;
    Kind kind_ = Kind::none;
    std::vector<std::string> lines_;
  };
  InForce in_force() const;
  void put_back(InForce trap);

  // Hands a failed step to the trap in force, with the failure as standard error tells it:
  // the file as the system resolved it and the system's reason ("cannot read
  // /srv/bbs/QLX_PROG/INI_MORV.TXT: No such file or directory"); without one, the step
  // itself is told. Returns only under the skip trap, which tells nothing.
  void fail(std::string_view step, std::string_view failure = {}) override;
  // Ends the run as a stop trap with these lines does, for a failure that standard error
  // has told already.
  [[noreturn]] void stop_told(const std::vector<std::string>& lines);

 private:
  void show_stop_lines(const std::vector<std::string>& lines);

  Console& console_;
  ErrorStream& errors_;
  std::string& current_text_;
  const std::string& version_string_;
  Kind kind_ = Kind::none;
  std::vector<std::string> lines_;
  std::string note_;
};

}  // namespace qlx
