#include "support/binary.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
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

// What a shell command writes to standard output and standard error.
std::string output_of(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 256> buffer{};
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), got);
  }
  ::pclose(pipe);
  return output;
}

// The fixed clock of run_binary: libfaketime preloaded into the program, its clock started
// at the given moment by FAKETIME="@...". The faketime wrapper would make a semaphore in
// /dev/shm under a name made of its process id and stop when it cannot (a killed run's
// debris, a /dev/shm that cannot be written); the library preloaded by itself goes on
// without one.
struct FixedClock {
  std::string settings;  // the settings that preload it, empty when it cannot start
  std::string problem;   // why it cannot start
};

// libfaketime keeps the clock of each process it is preloaded into in /dev/shm, under names
// made of the process id, and a process that ends without its destructors (one that execs,
// one that is killed) leaves them behind. Once process ids have gone round, a new process
// of a leftover's id cannot start its clock. What no running process owns goes.
void remove_clocks_left_behind() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    std::string_view id;
    for (const std::string_view prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
      if (name.starts_with(prefix)) id = std::string_view(name).substr(prefix.size());
    }
    if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(std::string(id)));
    if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), error);
  }
}

const FixedClock& fixed_clock() {
  static const FixedClock clock = [] {
    remove_clocks_left_behind();
    FixedClock found;
    const std::string probe_time = "2001-02-03 04:05:06";
    // $LIB is expanded by the dynamic loader, as the faketime wrapper has it.
    for (const char* library :
         {"/usr/$LIB/faketime/libfaketime.so.1", "/usr/local/lib/faketime/libfaketime.so.1",
          "/usr/lib/faketime/libfaketime.so.1"}) {
      const std::string settings = "LD_PRELOAD=" + quoted(library);
      const std::string output =
          output_of("env " + settings + " FAKETIME=" + quoted("@" + probe_time) + " date '+%F %T'");
      if (output == probe_time + "\n") {
        found.settings = settings;
        return found;
      }
      if (output.find("cannot be preloaded") == std::string::npos) {
        found.problem = "libfaketime does not start the clock here (`date` under it said \"" +
                        output.substr(0, output.find('\n')) + "\")";
        return found;
      }
    }
    found.problem = "libfaketime is not installed (scripts/tools.sh test installs it)";
    return found;
  }();
  return clock;
}

}  // namespace

std::string tool_problem(const std::string& tool) {
  if (tool == "faketime") {
    const std::string& problem = fixed_clock().problem;
    return problem.empty() ? problem : problem + ", and this test needs a fixed clock";
  }
  return have_tool(tool) ? std::string() : tool + " is not installed, and this test needs it";
}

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
  if (options.file_size_limit > 0) {
    command += " prlimit --fsize=" + std::to_string(options.file_size_limit);
  }
  if (options.unprivileged && ::geteuid() == 0) {
    command += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  for (const std::string& part : options.wrapper) command += " " + quoted(part);
  // The clock goes to the program alone: a tool before it that took libfaketime too would
  // make the shared memory of the clock for the processes it starts, as root for setpriv,
  // and leave it behind when it gives its place to the next one.
  if (!options.time.empty() && !fixed_clock().settings.empty()) {
    command += " env " + fixed_clock().settings + " FAKETIME=" + quoted("@" + options.time);
  }
  command += " " + quoted(binary_path());
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += options.close_input ? " <&-" : " < " + quoted(io / "input");
  int status = 0;
  if (options.file_size_limit > 0 && !options.close_output) {
    // The limit is the program's, not that of its output: standard output and standard
    // error reach their files through pipes, and the exit status through a file of its own.
    command = "{ { " + command + " 2>&1 1>&3 3>&-; echo $? > " + quoted(io / "status") +
              "; } | cat > " + quoted(io / "errors") + "; } 3>&1 | cat > " + quoted(io / "output");
    std::system(command.c_str());
    status = std::stoi(read_file(io.path() / "status")) << 8;
  } else {
    command += options.close_output ? " >&-" : " > " + quoted(io / "output");
    command += " 2> " + quoted(io / "errors");
    status = std::system(command.c_str());
  }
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
