/*
 * Tries the lock without waiting first, so that the console tells of a wait only when another run
 * holds the directory.
 */
#include "run/run_lock.hpp"

#include "files/files.hpp"

namespace qlx {

std::optional<Stopped> RunLock::take(RunContext& run, const std::string& directory,
                                     std::string_view shown) {
  using State = platform::DirectoryLock::Attempt::State;
  platform::DirectoryLock::Attempt attempt = lock_.lock(directory, false);
  if (attempt.state == State::busy) {
    run.console.text(" Waiting for another QLX_MORV run in " + std::string(shown) +
                     " to finish.....");
    run.console.line_end();
    // The line must be out before the second attempt, which may block until the other run ends.
    run.console.flush();
    attempt = lock_.lock(directory, true);
  }
  // Tested after either attempt, so a wait that fails stops the run too.
  if (attempt.state == State::taken) return std::nullopt;
  return run.stop({" I could not lock " + std::string(shown) + " against other runs of QLX_MORV.",
                   " Nothing has been done. Program halted....."},
                  "cannot lock " + resolved_name(directory) +
                      " against other runs: " + platform::error_text(attempt.error));
}

}  // namespace qlx
