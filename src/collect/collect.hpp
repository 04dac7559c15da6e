// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include <string>

#include "collect/logon_item.hpp"
#include "config/configuration.hpp"
#include "files/files.hpp"
#include "files/run_context.hpp"

namespace qlx {

// The command: the report lines, TMPSPEED.DAT opened for appending, a scan of each log slot
// that is not switched off, then filter_speeds. The trap in force stays config_trap until
// the first scan.
void collect_speeds(RunContext& run, const Configuration& config);

// Installs the skip trap, shows the header lines for the log `name` and scans it item by
// item: each logon gets its mark on the console and its speed value in `speeds`, which is
// open for appending.
void scan_log(RunContext& run, const std::string& name, OutFile& speeds);

// Closes `speeds` (TMPSPEED.DAT) and moves its values that can be speeds to the end of
// SPEEDATA.TXT, with a mark for each, then shows the closing lines and deletes TMPSPEED.DAT.
// When not every value could be moved, SPEEDATA.TXT is given back what it held and
// TMPSPEED.DAT is kept for the next run.
void filter_speeds(RunContext& run, OutFile& speeds);

}  // namespace qlx
