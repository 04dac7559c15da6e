#include "support/binary.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "support/scratch.hpp"
#include "text/cp437.hpp"

namespace qlx::test {
namespace {

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

}  // namespace

std::string cp437_of_console(std::string_view utf8) {
  static const std::map<std::string, char> bytes = [] {
    std::map<std::string, char> made;
    for (int code = 255; code >= 1; --code) {
      made[std::string(cp437_as_utf8(static_cast<unsigned char>(code)))] = static_cast<char>(code);
    }
    return made;
  }();
  std::string text;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const auto found = bytes.find(std::string(utf8.substr(at, size)));
    if (lead < 0x80 || found == bytes.end()) {
      text += utf8[at++];
      continue;
    }
    text += found->second;
    at += size;
  }
  return text;
}

std::string binary_path() {
  const char* chosen = std::getenv("QLX_TEST_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : QLX_BINARY;
}

bool testing_windows_program() {
  const char* windows = std::getenv("QLX_TEST_WINDOWS");
  return windows != nullptr && std::string_view(windows) == "1";
}

std::string drive_as_given(const std::string& folder) {
  if (!testing_windows_program() || !folder.starts_with('/')) return folder;
  std::string windows = "Z:" + folder;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

bool can_run_unprivileged() {
  if (::geteuid() != 0) return true;
  // The ordinary user must also be able to reach the program where it was built.
  const std::string probe = "setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                            quoted(binary_path()) + " > /dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

bool have_tool(const std::string& tool) {
  static std::map<std::string, bool> known;
  const auto found = known.find(tool);
  if (found != known.end()) return found->second;
  const bool present =
      std::system(("command -v " + quoted(tool) + " > /dev/null 2>&1").c_str()) == 0;
  known.emplace(tool, present);
  return present;
}

BinaryResult run_binary(const std::vector<std::string>& arguments, const BinaryOptions& options) {
  if (options.unprivileged && testing_windows_program()) {
    ADD_FAILURE() << "wine runs the Windows program only as the owner of its prefix: a test "
                     "of an ordinary user's permissions needs QLX_POSIX_PROGRAM_ONLY";
  }
  const ScratchDirectory io;
  write_file(io.path() / "input", options.input);
  // The signal of a file grown beyond its limit is ignored, so that the write fails instead.
  std::string command =
      "trap '' XFSZ; cd " + quoted(options.directory) +
      " && env -u QLX_DRIVE -u NO_COLOR -u FORCE_COLOR -u CLICOLOR_FORCE LC_ALL=C.UTF-8";
  if (!options.drive.empty()) command += " QLX_DRIVE=" + quoted(options.drive);
  for (const std::string& setting : options.env) command += " " + quoted(setting);
  if (!options.time.empty() && have_tool("faketime")) {
    command += " faketime " + quoted(options.time);
  }
  if (options.file_size_limit > 0) {
    command += " prlimit --fsize=" + std::to_string(options.file_size_limit);
  }
  if (options.unprivileged && ::geteuid() == 0) {
    command += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  for (const std::string& part : options.wrapper) command += " " + quoted(part);
  command += " " + quoted(binary_path());
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += options.close_input ? " <&-" : " < " + quoted(io / "input");
  command += options.close_output ? " >&-" : " > " + quoted(io / "output");
  command += " 2> " + quoted(io / "errors");
  const int status = std::system(command.c_str());
  BinaryResult result;
  result.output = read_file(io.path() / "output");
  result.errors = read_file(io.path() / "errors");
  // The console's text reaches a pipe in the locale's character set, UTF-8 here; the tests
  // compare it as the code page 437 bytes it is, as the Windows program gives it.
  if (!testing_windows_program()) result.output = cp437_of_console(result.output);
  if (testing_windows_program()) {
    for (std::string* text : {&result.output, &result.errors}) {
      std::string lines;
      for (std::size_t i = 0; i < text->size(); ++i) {
        if (text->compare(i, 2, "\r\n") != 0) lines += (*text)[i];
      }
      *text = std::move(lines);
    }
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace qlx::test
