// What one run of the program works with: its console, keyboard, clock and files, the
// trap in force and the program-wide texts.
#pragma once

#include <string>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "files/file_system.hpp"
#include "files/traps.hpp"

namespace qlx {

struct RunContext {
  RunContext(Console& console_in, Keyboard& keyboard_in, Clock& clock_in, FileSystem& files_in)
      : console(console_in), keyboard(keyboard_in), clock(clock_in), files(files_in) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  FileSystem& files;
  // The item in hand: the log item that GET examines, the speed key that BLT counts. The
  // skip trap empties it.
  std::string current_text;
  std::string version_string;  // the program's name and version, formed at start-up
  std::string date_string;     // dd.mm.yyyy, formed at start-up
  // The run has told the operator that something failed (a bulletin not ready, speeds left
  // in TMPSPEED.DAT, a file not deleted), though it went on to its end.
  bool told_of_a_failure = false;
  Traps traps{console, current_text, version_string};
};

}  // namespace qlx
