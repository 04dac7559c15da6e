// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The command: the report lines, what an earlier GET left set right, TMPSPEED.DAT opened
// (for appending without log marks, made anew with them), a scan of each log slot that is
// not switched off, then move_speeds. Until it has scanned a log, a failing step of a file
// ends the run with `unreadable`, the stop of a configuration that cannot be read; from the
// first scan on, the run goes on past it.
void collect_speeds(RunContext& run, const Configuration& config,
                    const ConfigurationStop& unreadable);

}  // namespace qlx
