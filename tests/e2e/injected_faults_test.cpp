// Faults injected into the program's own system calls with strace: a close, a stat, an
// unlink or a lock that fails as it can on a real system. No run says success when it
// failed, and none says failure when all went well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

const std::string kLogons =
    "12:34:56 Login: Ann at 2400 bps\r\n13:01:00 Sysop (local)\r\n13:10:00 Login: Bo at 9600\r\n";
const std::string kSpeeds = "2400\r\nlocal\r\n9600\r\n";

// Runs the program under strace in the work directory, with a fault injected into the
// calls on `path` (a name in the work directory); `marks` switches the log marks on.
test::BinaryResult run_injected(const ScratchDrive& drive, const std::vector<std::string>& words,
                                const std::string& path, const std::string& inject,
                                bool marks = false, const std::string& input = "") {
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.work().string();  // strace resolves `path` from here
  options.input = input;
  options.time.clear();
  // LeakSanitizer, in a build with the sanitizers, cannot work under ptrace.
  options.env = {"QLX_EXIT_STATUS=1", "ASAN_OPTIONS=detect_leaks=0"};
  if (marks) options.env.emplace_back("QLX_LOG_MARKS=1");
  options.wrapper = {"strace", "-f", "-o", "/dev/null"};
  if (!path.empty()) options.wrapper.insert(options.wrapper.end(), {"-P", path});
  options.wrapper.insert(options.wrapper.end(), {"-e", "inject=" + inject});
  return test::run_binary(words, options);
}

void board_with_one_log(const ScratchDrive& drive) {
  std::vector<std::string> lines = test::board_lines();
  lines[7] = "-";
  drive.configure(lines);
  drive.put("CALLS1.LOG", kLogons);
}

#define QLX_NEEDS_STRACE()                                                                  \
  QLX_POSIX_PROGRAM_ONLY("strace injects faults into the system calls of a POSIX program"); \
  QLX_NEEDS_TOOL("strace")

TEST(InjectedFaults, AFailingCloseOfTheTemporaryFileLosesNothingAndIsNoFailure) {
  QLX_NEEDS_STRACE();
  for (const bool marks : {false, true}) {
    SCOPED_TRACE(marks ? "with log marks" : "without");
    const ScratchDrive drive;
    board_with_one_log(drive);
    const auto result =
        run_injected(drive, {"GET"}, "TMPSPEED.DAT", "close:error=EIO:when=1", marks);
    EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded}))) << result.output;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), kSpeeds);
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
    if (!marks) continue;
    // The marks advanced with the speeds: the next night adds nothing.
    test::BinaryOptions options;
    options.drive = drive.root();
    options.directory = drive.root();
    options.env = {"QLX_LOG_MARKS=1"};
    test::run_binary({"GET"}, options);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), kSpeeds);
  }
}

// A stat of TMPSPEED.DAT or TMPSPEED.MOV that fails, at each place in turn: a run that says
// it added all speeds has added each once and left none behind; any other run says it failed.
TEST(InjectedFaults, AFailingStatNeverPassesForAMissingFile) {
  QLX_NEEDS_STRACE();
  for (const char* path : {"TMPSPEED.DAT", "TMPSPEED.MOV"}) {
    for (int when = 1; when <= 16; ++when) {
      SCOPED_TRACE(std::string(path) + ", stat " + std::to_string(when));
      const ScratchDrive drive;
      board_with_one_log(drive);
      drive.put("SPEEDATA.TXT", "300\r\n");
      drive.put("TMPSPEED.DAT", "14400\r\n");  // left by a run that did not finish
      const auto result =
          run_injected(drive, {"GET"}, path, "newfstatat:error=EIO:when=" + std::to_string(when));
      const std::string data = drive.get("SPEEDATA.TXT");
      const bool left = drive.has("TMPSPEED.DAT") && !drive.get("TMPSPEED.DAT").empty();
      if (result.status == 0) {
        EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded})));
        EXPECT_EQ(data, "300\r\n14400\r\n" + kSpeeds);
        EXPECT_FALSE(left);
      } else {
        EXPECT_FALSE(result.errors.empty());
        // Nothing lost, nothing twice: the speeds are in SPEEDATA.TXT or wait in TMPSPEED.DAT.
        EXPECT_TRUE(data == "300\r\n14400\r\n" + kSpeeds || (data == "300\r\n" && left)) << data;
      }
    }
  }
}

TEST(InjectedFaults, AResetThatCannotDeleteSaysSo) {
  QLX_NEEDS_STRACE();
  for (const char* inject : {"unlink:error=EIO", "newfstatat:error=EIO", "unlink:error=EACCES"}) {
    SCOPED_TRACE(inject);
    const ScratchDrive drive;
    board_with_one_log(drive);
    drive.put("SPEEDATA.TXT", kSpeeds);
    const auto result = run_injected(drive, {"RST"}, "SPEEDATA.TXT", inject, false, "YES\n");
    const bool deleted = !drive.has("SPEEDATA.TXT");
    EXPECT_EQ(result.output.find(" Now I've deleted the SPEEDATA.TXT file.") != std::string::npos,
              deleted)
        << result.output;
    EXPECT_EQ(result.status, deleted ? 0 : 2);
  }
}

TEST(InjectedFaults, ALockThatCannotBeTakenStopsTheRun) {
  QLX_NEEDS_STRACE();
  const struct {
    const char* word;
    const char* shown;
  } commands[] = {{"GET", "\\QLX_PROG"}, {"BLT", "\\QLX_PROG"}, {"RST", "\\QLX_PROG"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.word);
    const ScratchDrive drive;
    board_with_one_log(drive);
    drive.put("SPEEDATA.TXT", kSpeeds);
    // File systems without locks (NFS without its lock daemon, some FUSE ones) say ENOLCK.
    const auto result =
        run_injected(drive, {command.word}, "", "flock:error=ENOLCK", false, "YES\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(test::kVersionLine + "\n I could not lock " +
                                 std::string(command.shown) +
                                 " against other runs of QLX_MORV.\n"
                                 " Nothing has been done. Program halted.....\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors, "qlx_morv: cannot lock " + drive.work().string() +
                                 " against other runs: No locks available\n");
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), kSpeeds);
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
    EXPECT_FALSE(drive.has("BULL3"));
  }
}

TEST(InjectedFaults, AWaitForTheLockThatFailsStopsTheRun) {
  QLX_NEEDS_STRACE();
  const ScratchDrive drive;
  board_with_one_log(drive);
  drive.put("SPEEDATA.TXT", kSpeeds);
  // Another run holds the lock; the wait for it fails.
  const int held = ::open(drive.work().c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto result = run_injected(drive, {"GET"}, "", "flock:error=ENOLCK:when=2");
  ::close(held);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find(" Waiting for another QLX_MORV run in \\QLX_PROG to finish....."),
            std::string::npos);
  EXPECT_NE(result.output.find(" I could not lock \\QLX_PROG"), std::string::npos) << result.output;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), kSpeeds);
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

}  // namespace
}  // namespace qlx
