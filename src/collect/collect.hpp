// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The command: the report lines, what an earlier GET left set right, TMPSPEED.DAT opened
// (for appending without log marks, made anew with them), a scan of each log slot that is
// not switched off, then move_speeds. Until the first scan the trap in force is the
// configuration's stop, which ends the run at a failing step.
void collect_speeds(RunContext& run, const Configuration& config);

}  // namespace qlx
