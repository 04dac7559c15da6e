// The speed filter of GET: the values that can be speeds moved from TMPSPEED.DAT to the end
// of SPEEDATA.TXT.
#pragma once

#include <optional>

#include "collect/log_marks.hpp"
#include "files/files.hpp"
#include "run/run_context.hpp"

namespace qlx {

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

// For a board that takes up log marks: moves the values that an earlier GET without them
// left in TMPSPEED.DAT to the end of SPEEDATA.TXT, as filter_speeds moves them, with a mark
// for each, and deletes TMPSPEED.DAT, before anything is taken from the logs. When that
// cannot be done the run stops, with SPEEDATA.TXT as it was and the values still waiting.
void add_waiting_speeds(RunContext& run);

}  // namespace qlx
