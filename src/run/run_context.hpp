// run/ holds what one run of the program works with: its context, the error traps and the
// lock that keeps runs apart.
//
// The run context: the console, keyboard, clock and files, what the environment asks, the
// trap in force and the program-wide texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/error_stream.hpp"
#include "console/keyboard.hpp"
#include "files/file_system.hpp"
#include "run/traps.hpp"

namespace qlx {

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
  // Ends the run on a failure: `told` on standard error (the file as resolved and the
  // system's reason), then the version string and `lines` on the console.
  [[noreturn]] void stop(const std::vector<std::string>& lines, std::string_view told) {
    tell_failure(told);
    traps.stop_told(lines);
  }
  // A step that failed, with the failure as standard error tells it, for the trap in force:
  // a stop trap tells it as it ends the run; under the skip trap the run tells it and goes
  // on.
  void fail_told(std::string_view step, std::string_view failure) {
    if (traps.skipping()) tell_failure(failure);
    traps.fail(step, failure);
  }

  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  FileSystem& files;
  ErrorStream& errors;
  RunOptions options;
  // The item in hand: the log item that GET examines, the speed key that BLT counts. The
  // skip trap empties it.
  std::string current_text;
  std::string version_string;  // the program's name and version, formed at start-up
  std::string date_string;     // dd.mm.yyyy, formed at start-up
  // The run has told that something failed (a bulletin not ready, speeds left in
  // TMPSPEED.DAT, a file not deleted, a log not read, an unknown option, a warning of
  // --config), though it went on to its end.
  bool told_of_a_failure = false;
  // The exit status tells how the run went whatever QLX_EXIT_STATUS says: for an option
  // that is new, on which no job of old relies (--config).
  bool exit_status_always = false;
  Traps traps{console, errors, current_text, version_string};
};

}  // namespace qlx
