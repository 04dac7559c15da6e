// run/ holds what one run of the program works with: its context and the lock that keeps
// runs apart.
//
// The run context: the console, keyboard, clock and files, what the environment asks, how
// the run went so far and the program-wide texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/error_stream.hpp"
#include "console/keyboard.hpp"
#include "files/file_system.hpp"

namespace qlx {

// A run that has stopped: RunContext::stop has shown its last lines and told standard error
// why. A step that can stop the run gives one back (std::optional<Stopped>, nothing when the
// run goes on), its caller passes it on, and the command ends the run with it
// (RunContext::end_if).
class Stopped {
  friend struct RunContext;
  Stopped() = default;
};

// Thrown by RunContext::end_if, at a command's end only: main() catches it, the files are
// closed as the stack unwinds, and the run ends as one that stopped (exit status 1 under
// QLX_EXIT_STATUS, else 0).
struct ProgramEnd {};

// What the environment asks of a run, read once when the program starts.
struct RunOptions {
  // The directory that stands for the root of the drive, absolute (QLX_DRIVE, made absolute
  // from the directory the program was started in).
  std::string drive_root = "/";
  bool drive_given = false;  // by QLX_DRIVE
  // GET keeps in LOGMARKS.DAT how far it has taken each log, and reads on from there
  // (QLX_LOG_MARKS).
  bool log_marks = false;
  // The exit status tells how the run went (QLX_EXIT_STATUS); else it is always 0.
  bool exit_status = false;
};

struct RunContext {
  RunContext(Console& console_in, Keyboard& keyboard_in, Clock& clock_in, FileSystem& files_in,
             ErrorStream& errors_in = standard_error_stream())
      : console(console_in),
        keyboard(keyboard_in),
        clock(clock_in),
        files(files_in),
        errors(errors_in) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // The run tells of a failure that the console has shown, or shows now, or that it shows
  // as described, without a word of its own (a log that cannot be read): `line` goes to
  // standard error, naming the file as resolved and the system's reason.
  void tell_failure(std::string_view line) {
    errors.line(line);
    told_of_a_failure = true;
  }
  // Stops the run on a failure: `told` on standard error (the file as resolved and the
  // system's reason), then the version string and `lines` on the console. Nothing more is
  // done once the caller has passed the stop on to its command.
  Stopped stop(const std::vector<std::string>& lines, std::string_view told) {
    tell_failure(told);
    return stop_told(lines);
  }
  // Stops the run so for a failure that standard error has told already.
  Stopped stop_told(const std::vector<std::string>& lines) {
    console.text(version_string);
    console.line_end();
    for (const std::string& line : lines) {
      console.text(line);
      console.line_end();
    }
    return Stopped{};
  }
  // Stops the run with the lines and the line of standard error that its caller has shown.
  static Stopped stop_shown() { return Stopped{}; }
  // Ends a command that stopped, when it did.
  static void end_if(const std::optional<Stopped>& stopped) {
    if (stopped) throw ProgramEnd{};
  }

  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  FileSystem& files;
  ErrorStream& errors;
  RunOptions options;
  std::string version_string;  // the program's name and version, formed at start-up
  std::string date_string;     // dd.mm.yyyy, formed at start-up
  // The run has told that something failed (a bulletin not ready, speeds left in
  // TMPSPEED.DAT, a file not deleted, a log not read, an unknown option, a warning of
  // --config), though it went on to its end.
  bool told_of_a_failure = false;
  // The exit status tells how the run went whatever QLX_EXIT_STATUS says: for an option
  // that is new, on which no job of old relies (--config).
  bool exit_status_always = false;
};

}  // namespace qlx
