#include "collect/collect.hpp"

#include <algorithm>

#include "collect/log_scanner.hpp"
#include "collect/speed_move.hpp"
#include "config/board_files.hpp"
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

// A board that takes up log marks: the speeds that wait in TMPSPEED.DAT from a GET without
// them go to SPEEDATA.TXT first, then LOGMARKS.DAT, without a mark yet, says from now on
// that the board keeps marks, before anything is taken from the logs.
[[nodiscard]] std::optional<Stopped> take_up_log_marks(RunContext& run) {
  if (run.files.exists(kTemporarySpeedFile).value_or(true) &&
      run.files.size(kTemporarySpeedFile).value_or(1) > 0) {
    if (std::optional<Stopped> stopped = add_waiting_speeds(run)) return stopped;
  }
  if (advance_marks(run, LogMarks()) != MarksAdvance::kept) return std::nullopt;
  run.console.line_end();
  return run.stop_told(
      {" I could not write LOGMARKS.DAT in \\QLX_PROG, which says how far GET took the logs.",
       " Nothing has been taken from the logs. Program halted....."});
}

[[nodiscard]] std::optional<Stopped> collect(RunContext& run, const Configuration& config,
                                             const ConfigurationStop& unreadable) {
  RunLock lock;
  if (std::optional<Stopped> stopped = lock.take(run, ".", "\\QLX_PROG")) return stopped;
  show_report_lines(run.console);
  // A board that has log marks keeps them for every GET, whoever starts it; QLX_LOG_MARKS
  // starts them on a board that has none.
  std::optional<LogMarks> stored;
  if (std::optional<Stopped> stopped = read_log_marks(run, stored)) return stopped;
  const bool with_marks = stored || run.options.log_marks;
  if (std::optional<Stopped> stopped = repair_unfinished_run(run, !stored)) return stopped;
  Collected collected;
  if (std::all_of(config.log_file.begin(), config.log_file.end(), switched_off)) {
    collected.unreadable = &unreadable;
  }
  OutFile speeds(run.files);
  if (with_marks) {
    if (!stored) {
      if (std::optional<Stopped> stopped = take_up_log_marks(run)) return stopped;
    }
    LogBook book(stored.value_or(LogMarks()));
    // The logs stay the record of their logons until the move is done: nothing that an
    // earlier run left in TMPSPEED.DAT is carried on.
    if (!speeds.open_new(kTemporarySpeedFile)) return unreadable.stop(run, speeds.failure());
    for (const std::string& log : config.log_file) {
      if (!switched_off(log)) scan_log_from_mark(run, log, shown_name(log, config), speeds, book);
    }
    collected.marks = book.marks();
  } else {
    if (!speeds.open_append(kTemporarySpeedFile, Links::refuse)) {
      return unreadable.stop(run, speeds.failure());
    }
    for (const std::string& slot : config.log_file) {
      if (!switched_off(slot)) scan_log(run, slot, shown_name(slot, config), speeds);
    }
  }
  return move_speeds(run, speeds, collected);
}

}  // namespace

void collect_speeds(RunContext& run, const Configuration& config,
                    const ConfigurationStop& unreadable) {
  RunContext::end_if(collect(run, config, unreadable));
}

}  // namespace qlx
