/*
 * Gives a test a throwaway drive root: the constructor makes the work directory, put and configure
 * fill it, and the run methods start the program there through run_binary. Options not set here
 * keep their defaults, so the same start time is asked for in each run.
 */
#include "support/drive.hpp"

#include "support/board.hpp"

namespace qlx::test {

ScratchDrive::ScratchDrive() {
  std::filesystem::create_directory(work());
  // Whatever the umask of the tests, no other user may write the work directory, or every
  // run would warn of it.
  namespace fs = std::filesystem;
  fs::permissions(work(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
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
  // run_binary puts these after its own QLX_DRIVE and LC_ALL, so a setting of the same name here
  // wins.
  options.env = env;
  return run_binary(arguments, options);
}

}  // namespace qlx::test
