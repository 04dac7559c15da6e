/*
 * Gathers the speeds of every log slot that is switched on in one temporary file, which stays open
 * across the scans and then goes to filter_speeds. With log marks that file starts afresh and the
 * marks travel along in `collected`; without them it is appended to and `collected.marks` is not
 * set.
 */
#include "collect/collect.hpp"

#include "collect/log_scanner.hpp"
#include "collect/speed_filter.hpp"

#include "collect/speed_move.hpp"
#include "run/run_lock.hpp"

namespace qlx {
namespace {

void show_report_lines(Console& console) {
  console.text(" QLX_MORV report:");
  console.line_end();
  console.text(" If you already have a SPEEDATA.TXT, I'll add the speeds to that file.");
  console.line_end();
  console.text(" If you don't have this file, I'll create a new one.");
  console.line_end();
}

}  // namespace

void collect_speeds(RunContext& run, const Configuration& config) {
  // Declared first and so destroyed last: the lock covers the repair, the scans and filter_speeds.
  const RunLock lock(run, ".", "\\QLX_PROG", RunLock::Mode::exclusive);
  show_report_lines(run.console);
  repair_unfinished_run(run);
  Collected collected;
  OutFile speeds(run.files, run.traps);
  if (run.options.log_marks) {
    collected.marks = read_log_marks(run);
    // The logs stay the record of their logons until the move is done: nothing that an
    // earlier run left in TMPSPEED.DAT is carried on.
    speeds.open_write(kTemporarySpeedFile);
    for (std::size_t slot = 0; slot < config.log_file.size(); ++slot) {
      if (switched_off(config.log_file[slot])) continue;
      // A reference into `collected`, so a new mark reaches filter_speeds; a slot skipped above
      // keeps its old one.
      std::optional<LogMark>& mark = (*collected.marks)[slot];
      const std::string& log = config.log_file[slot];
      if (std::optional<LogMark> taken =
              scan_log_from_mark(run, log, shown_name(log, config), speeds, mark)) {
        mark = std::move(taken);
      }
    }
  } else {
    speeds.open_append(kTemporarySpeedFile);
    for (const std::string& slot : config.log_file) {
      if (!switched_off(slot)) scan_log(run, slot, shown_name(slot, config), speeds);
    }
  }
  filter_speeds(run, speeds, collected);
}

}  // namespace qlx
