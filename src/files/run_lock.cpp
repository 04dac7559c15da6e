/*
 * Takes a directory lock for a run, and tells the operator on the console before it waits for
 * another run to finish.
 */
#include "files/run_lock.hpp"

namespace qlx {

RunLock::RunLock(Console& console, const std::string& directory, std::string_view shown,
                 Mode mode) {
  using Outcome = platform::DirectoryLock::Outcome;
  if (lock_.lock(directory, mode, false) != Outcome::busy) return;
  console.text(" Waiting for another QLX_MORV run in " + std::string(shown) + " to finish.....");
  console.line_end();
  console.flush();
  // Reuses the descriptor or handle that the first try left open.
  lock_.lock(directory, mode, true);
}

}  // namespace qlx
