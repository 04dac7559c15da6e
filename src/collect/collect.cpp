#include "collect/collect.hpp"

#include "collect/speed_move.hpp"
#include "files/run_lock.hpp"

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
  const RunLock lock(run.console, ".", "\\QLX_PROG", RunLock::Mode::exclusive);
  show_report_lines(run.console);
  repair_unfinished_run(run);
  OutFile speeds(run.files, run.traps);
  speeds.open_append(kTemporarySpeedFile);
  for (const std::string& slot : config.log_file) {
    if (!switched_off(slot)) scan_log(run, slot, speeds);
  }
  filter_speeds(run, speeds);
}

}  // namespace qlx
