// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The command: the report lines, TMPSPEED.DAT opened for appending, a scan of each log slot
// that is not switched off, then filter_speeds. The trap in force stays config_trap until
// the first scan.
void collect_speeds(RunContext& run, const Configuration& config);

}  // namespace qlx
