// The lock that keeps runs of the program that work in one directory apart: GET and RST
// exclusive in the work directory, BLT shared there (it never counts a move half done),
// CHK exclusive in its own directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "run/run_context.hpp"

namespace qlx {

class RunLock {
 public:
  using Mode = platform::DirectoryLock::Mode;

  // Takes the lock on `directory` for as long as the object lives (the rest of the run),
  // waiting as long as another run holds it; the wait is told in one line that names the
  // directory as `shown`. A lock that cannot be taken (a file system that keeps no locks)
  // stops the run, with a message, before it changes anything.
  RunLock(RunContext& run, const std::string& directory, std::string_view shown, Mode mode);

 private:
  platform::DirectoryLock lock_;
};

}  // namespace qlx
