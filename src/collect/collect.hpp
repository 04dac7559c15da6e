// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "collect/log_marks.hpp"
#include "collect/logon_item.hpp"
#include "config/configuration.hpp"
#include "files/files.hpp"
#include "files/run_context.hpp"

namespace qlx {

// The command: the report lines, TMPSPEED.DAT opened for appending, a scan of each log slot
// that is not switched off, then filter_speeds. The trap in force stays config_trap until
// the first scan.
void collect_speeds(RunContext& run, const Configuration& config);

// Installs the skip trap, shows the header lines for the log `name` (as `shown`) and scans it item by
// item: each logon gets its mark on the console and its speed value in `speeds`, which is
// open for writing. A log that cannot be read is told on standard error.
void scan_log(RunContext& run, const std::string& name, const std::string& shown,
              OutFile& speeds);
// The same with log marks: scans the whole lines that the log got since `mark`, or all of
// them when it is no longer the log the mark was made on, and gives the mark it leaves.
// Nothing when the log could not be read: its mark stays, and the speeds this scan found
// in it are taken out of `speeds` again.
std::optional<LogMark> scan_log_from_mark(RunContext& run, const std::string& name,
                                          const std::string& shown, OutFile& speeds,
                                          const std::optional<LogMark>& mark);

// What GET has in hand when it moves the speeds: with log marks on, the marks the logs
// have once the speeds are moved.
struct Collected {
  std::optional<LogMarks> marks;
};

// Closes `speeds` (TMPSPEED.DAT) and moves its values that can be speeds to the end of
// SPEEDATA.TXT, with a mark for each, then shows the closing lines and deletes TMPSPEED.DAT.
// With log marks, the marks advance in the same durable move. When not every value could
// be moved, SPEEDATA.TXT is given back what it held and the marks stay; without marks
// TMPSPEED.DAT is kept for the next run, with them the logs stay the record.
void filter_speeds(RunContext& run, OutFile& speeds, const Collected& collected);

}  // namespace qlx
