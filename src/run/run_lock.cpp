#include "run/run_lock.hpp"

#include "files/files.hpp"

namespace qlx {

std::optional<Stopped> RunLock::take(RunContext& run, const std::string& directory,
                                     std::string_view shown) {
  using Outcome = platform::DirectoryLock::Outcome;
  Outcome outcome = lock_.lock(directory, false);
  if (outcome == Outcome::busy) {
    run.console.text(" Waiting for another QLX_MORV run in " + std::string(shown) +
                     " to finish.....");
    run.console.line_end();
    run.console.flush();
    outcome = lock_.lock(directory, true);
  }
  if (outcome == Outcome::taken) return std::nullopt;
  return run.stop({" I could not lock " + std::string(shown) + " against other runs of QLX_MORV.",
                   " Nothing has been done. Program halted....."},
                  "cannot lock " + resolved_name(directory) +
                      " against other runs: " + platform::error_text(lock_.error()));
}

}  // namespace qlx
