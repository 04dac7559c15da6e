// Runs the built program as an operator would: in a directory, with a drive root, typed
// answers on standard input and the clock fixed by libfaketime.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qlx::test {

struct BinaryOptions {
  std::string drive;             // QLX_DRIVE; empty leaves it unset
  std::string directory = ".";   // where the program is started
  std::string input;             // standard input
  std::vector<std::string> env;  // further NAME=value settings
  std::string time = "2026-12-22 10:30:00";
  // Run as an ordinary user (nobody) when the tests run as root, so that permissions count.
  bool unprivileged = false;
  // The most bytes any file the program writes may hold (a disk that is full), 0 for no
  // limit. A write beyond it is cut short there and then fails.
  unsigned long file_size_limit = 0;
  // A program that starts the program under test, with its arguments (strace, say).
  std::vector<std::string> wrapper;
  // Standard input or output closed, as `<&-` and `>&-` leave them.
  bool close_input = false;
  bool close_output = false;
};

struct BinaryResult {
  std::string output;  // standard output
  std::string errors;  // standard error
  int status = -1;     // exit status, -1 when it did not exit normally
};

// The console's text as the program writes it to a pipe in a UTF-8 locale, back in the
// code page 437 bytes it is made of.
std::string cp437_of_console(std::string_view utf8);

// Runs the program (in the locale C.UTF-8 unless `env` says otherwise). The clock is fixed
// (libfaketime preloaded, its clock started at `time`) only where libfaketime can start: a
// test whose result depends on the date or the time says so with QLX_NEEDS_TOOL("faketime").
BinaryResult run_binary(const std::vector<std::string>& arguments, const BinaryOptions& options);

// True when the command `tool` is on the PATH.
bool have_tool(const std::string& tool);

// Why a test cannot use `tool`, empty when it can: the command is not on the PATH, or for
// "faketime" (the fixed clock of run_binary), libfaketime is missing or cannot start.
std::string tool_problem(const std::string& tool);

// The path of the program under test: $QLX_TEST_BINARY when it is set, else the one built
// with the tests.
std::string binary_path();

// True when the program under test is the Windows program: tests/wine/run.sh points
// QLX_TEST_BINARY at a script that runs qlx_morv.exe under wine and sets QLX_TEST_WINDOWS
// to 1. The Windows program ends its console lines with CR LF, as Windows programs do;
// run_binary gives them as LF, like those of the POSIX program. A test that cannot hold for
// a Windows program says so with QLX_POSIX_PROGRAM_ONLY.
bool testing_windows_program();

// A folder as the program under test gets it in QLX_DRIVE: for the Windows program its
// Windows path on wine's drive Z:, which stands for the root of the file system.
std::string drive_as_given(const std::string& folder);

// True when unprivileged runs can be made: the tests run as an ordinary user, or as root
// with setpriv at hand.
bool can_run_unprivileged();

}  // namespace qlx::test

// Skips the test, saying why, when the program under test is the Windows program and the
// test needs what only a POSIX system gives it: permissions for an ordinary user (setpriv),
// /dev/full, FIFOs, file size limits (prlimit), descriptors closed by the shell (">&-"),
// pseudo-terminals of `script`.
#define QLX_POSIX_PROGRAM_ONLY(reason)                                          \
  do {                                                                          \
    if (::qlx::test::testing_windows_program()) {                               \
      GTEST_SKIP() << "this test is not for the Windows program: " << (reason); \
    }                                                                           \
  } while (false)

// Skips the test, saying why, when a tool it needs is not installed or cannot start.
#define QLX_NEEDS_TOOL(tool)                                                             \
  do {                                                                                   \
    if (const std::string problem = ::qlx::test::tool_problem(tool); !problem.empty()) { \
      GTEST_SKIP() << problem;                                                           \
    }                                                                                    \
  } while (false)
