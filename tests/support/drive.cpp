/*
 * Builds a throwaway drive root with a work directory in it, fills that with files and runs the
 * built program with the root as both drive and starting directory. The tree lasts as long as the
 * ScratchDrive.
 */
#include "support/drive.hpp"

#include "support/board.hpp"

namespace qlx::test {

ScratchDrive::ScratchDrive() {
  // The dir_ member is built before this body runs, so the parent that create_directory needs
  // exists.
  std::filesystem::create_directory(work());
}

void ScratchDrive::put(const std::string& name, const std::string& bytes) const {
  write_file(work() / name, bytes);
}

void ScratchDrive::configure(const std::vector<std::string>& lines) const {
  put("INI_MORV.TXT", crlf_lines(lines));
}

BinaryResult ScratchDrive::run(const std::vector<std::string>& arguments,
                               const std::string& input) const {
  BinaryOptions options;
  options.drive = root();
  options.directory = root();
  options.input = input;
  return run_binary(arguments, options);
}

BinaryResult ScratchDrive::run_with(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& env) const {
  BinaryOptions options;
  options.drive = root();
  options.directory = root();
  options.env = env;
  return run_binary(arguments, options);
}

}  // namespace qlx::test
