// What the environment asks of a run, read once when the program starts: QLX_DRIVE,
// QLX_LOG_MARKS, QLX_EXIT_STATUS and the colour variables.
#pragma once

#include "console/terminal.hpp"
#include "run/run_context.hpp"

namespace qlx {

struct Environment {
  RunOptions options;
  ColourChoice colours;
};

// QLX_LOG_MARKS and QLX_EXIT_STATUS are on when set to anything but blanks and zeros (unset,
// empty, "0", "00" and " 0" leave them off). NO_COLOR, set and not empty, asks for no
// colours and wins; FORCE_COLOR set and not empty, whatever its value, or CLICOLOR_FORCE
// set and not "0", for colours also in a pipe, as the published conventions have them.
Environment read_environment();

}  // namespace qlx
