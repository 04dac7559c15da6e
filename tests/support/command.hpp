// Runs a tool with its arguments, with no shell between: for the tests of what a release
// ships (the installation, the manual page, the nightly job), which run other programs.
#pragma once

#include <string>
#include <vector>

namespace qlx::test {

struct CommandResult {
  std::string output;  // standard output and standard error
  int status = -1;     // exit status, -1 when it did not exit normally or could not start
};

// Runs `arguments` (the first is the program, looked up on the PATH) in `directory` (the
// current one when empty), with our environment and the NAME=value settings of `env` in
// place of those of the same names. Standard input is the null device.
CommandResult run_command(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& env = {},
                          const std::string& directory = "");

}  // namespace qlx::test
