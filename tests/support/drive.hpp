// A scratch drive root with the work directory QLX_PROG, for running the built program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/scratch.hpp"

namespace qlx::test {

class ScratchDrive {
 public:
  ScratchDrive();

  std::string root() const { return dir_.path().string(); }
  std::filesystem::path work() const { return dir_.path() / "QLX_PROG"; }
  // Writes a file into the work directory.
  void put(const std::string& name, const std::string& bytes) const;
  std::string get(const std::string& name) const { return read_file(work() / name); }
  bool has(const std::string& name) const { return std::filesystem::exists(work() / name); }
  // Writes INI_MORV.TXT from 45 lines.
  void configure(const std::vector<std::string>& lines) const;

  // Runs the program on this drive, started in the drive root.
  BinaryResult run(const std::vector<std::string>& arguments, const std::string& input = "") const;
  // The same with the NAME=value settings of `env`, as a job of today sets them.
  BinaryResult run_with(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& env) const;

 private:
  ScratchDirectory dir_;
};

}  // namespace qlx::test
