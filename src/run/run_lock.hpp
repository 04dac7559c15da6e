// The lock that keeps runs of the program that work in one directory apart: GET, BLT and RST
// in the work directory (BLT never counts a move half done, and two BLTs never write the
// same bulletin at once), CHK in its own directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "run/run_context.hpp"

namespace qlx {

class RunLock {
 public:
  // Takes the lock on `directory` for as long as the object lives (the rest of the run),
  // waiting as long as another run holds it; the wait is told in one line that names the
  // directory as `shown`. A lock that cannot be taken (a file system that keeps no locks)
  // stops the run, with a message, before it changes anything.
  [[nodiscard]] std::optional<Stopped> take(RunContext& run, const std::string& directory,
                                            std::string_view shown);

 private:
  platform::DirectoryLock lock_;
};

}  // namespace qlx
