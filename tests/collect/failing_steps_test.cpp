// GET with each of its file steps failing in turn: no speed is lost, none is added twice,
// and no failure is reported as success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collect/collect.hpp"
#include "support/forwarding_files.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

const std::string kAllAdded = " All speeds successfully added to a file named SPEEDATA.TXT";
const std::string kNotRecorded =
    " Some logons could not be recorded: TMPSPEED.DAT could not be written.";
const std::string kOthersAdded = " The other speeds were added to a file named SPEEDATA.TXT";
const std::string kLeftAsItWas =
    " Not all speeds could be added to SPEEDATA.TXT, so it is left as it was.";
const std::string kKeptForNextRun =
    " The speeds are kept in TMPSPEED.DAT and will be added by the next GET.";
const std::string kDeleteByHand =
    " TMPSPEED.DAT could not be deleted; delete it before the next GET.";
const std::string kVersion = "QLX_MORV 2.10";
const std::string kConfigTrap =
    "; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory.";

const std::string kLeftOver = "9600\r\n";
const std::string kCalls1 = "12:34:56 Login: Ann 2400\r\n12:40:00 Login: Sysop (local)\r\n";
const std::string kCalls2 = "13:00:00 Login: Bo 14400\r\n13:05:00 Login: Cy 115200\r\n";
const std::string kSpeedDataBefore =
    "300\r\n\x1a"
    "old";  // the mark and what follows go
const std::string kKept = "300\r\n";
const std::string kFromCalls1 = "2400\r\nlocal\r\n";
const std::string kFromCalls2 = "14400\r\n";
const std::string kFoundInCalls1 = kFromCalls1;
const std::string kFoundInCalls2 = "14400\r\n115200\r\n";

Configuration board(bool with_logs) {
  Configuration config;
  config.log_file.fill("-");
  if (with_logs) {
    config.log_file[0] = "CALLS1.LOG";
    config.log_file[1] = "CALLS2.LOG";
  }
  return config;
}

struct Outcome {
  std::vector<std::string> closing;  // the console lines after the version line
  bool ended_by_trap = false;
  std::string speed_data;
  bool temporary_left = false;
  std::string temporary;
  int steps = 0;
};

// One GET in a work directory prepared afresh, with step `fail_at` failing (0: none).
Outcome run_get(const test::ScratchDirectory& dir, int fail_at, FileSystem& inner,
                bool with_logs = true) {
  test::StepFileSystem files(fail_at, inner);
  test::TestRun t({}, files);
  const test::CurrentDirectory in_work(dir.path());
  t.run.traps.install_stop({kConfigTrap});
  Outcome outcome;
  try {
    collect_speeds(t.run, board(with_logs));
  } catch (const ProgramEnd&) {
    outcome.ended_by_trap = true;
  }
  outcome.steps = files.count();
  bool after_version = false;
  for (const auto& line : t.sink.lines) {
    std::string text;
    for (const auto& rc : line) text += rc.c;
    if (after_version) outcome.closing.push_back(text);
    // A stop trap writes the version where the cursor is, behind a line of marks too.
    if (text.ends_with(t.run.version_string)) after_version = true;
  }
  if (!outcome.closing.empty() && outcome.closing.back().empty()) outcome.closing.pop_back();
  outcome.speed_data = fs::exists(dir.path() / "SPEEDATA.TXT")
                           ? read_file(dir.path() / "SPEEDATA.TXT")
                           : "<missing>";
  outcome.temporary_left = fs::exists(dir.path() / "TMPSPEED.DAT");
  if (outcome.temporary_left) outcome.temporary = read_file(dir.path() / "TMPSPEED.DAT");
  return outcome;
}

void prepare(const test::ScratchDirectory& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
  write_file(dir.path() / "CALLS1.LOG", kCalls1);
  write_file(dir.path() / "CALLS2.LOG", kCalls2);
  write_file(dir.path() / "TMPSPEED.DAT", kLeftOver);
  write_file(dir.path() / "SPEEDATA.TXT", kSpeedDataBefore);
}

using Lines = std::vector<std::string>;

TEST(FailingSteps, EachStepOfTheCommandInTurn) {
  const test::ScratchDirectory dir;
  prepare(dir);
  const Outcome clean = run_get(dir, 0, os_file_system());
  ASSERT_EQ(clean.closing, Lines{kAllAdded});
  ASSERT_EQ(clean.speed_data, kKept + kLeftOver + kFromCalls1 + kFromCalls2);
  ASSERT_FALSE(clean.temporary_left);

  const std::string all_new = kLeftOver + kFromCalls1 + kFromCalls2;
  const Lines kept = {kLeftAsItWas, kKeptForNextRun};
  struct Expected {
    const char* step;
    Lines closing;
    std::string speed_data;  // the speeds added to what SPEEDATA.TXT kept; "" when kept back
    bool temporary_left;
  };
  // The steps in the order the command takes them. Steps 2 and 3 end the run before
  // anything changes: the look at the end of what an earlier run left, and the open of
  // TMPSPEED.DAT under the configuration's trap.
  const Expected expected[] = {
      {"the length of TMPSPEED.DAT, when it cannot be known not looked at",
       {kAllAdded},
       all_new,
       false},
      {"read the end of TMPSPEED.DAT", {}, "", true},
      {"open TMPSPEED.DAT for appending", {}, "", true},
      {"open CALLS1.LOG", {kAllAdded}, kLeftOver + kFromCalls2, false},
      {"read CALLS1.LOG", {kAllAdded}, kLeftOver + kFromCalls2, false},
      {"read the end of CALLS1.LOG", {kAllAdded}, all_new, false},
      {"open CALLS2.LOG", {kAllAdded}, kLeftOver + kFromCalls1, false},
      {"read CALLS2.LOG", {kAllAdded}, kLeftOver + kFromCalls1, false},
      {"read the end of CALLS2.LOG", {kAllAdded}, all_new, false},
      {"write TMPSPEED.DAT", {kNotRecorded, kOthersAdded}, kLeftOver, false},
      {"close TMPSPEED.DAT", {kNotRecorded, kOthersAdded}, all_new, false},
      {"open TMPSPEED.DAT for reading", kept, "", true},
      {"open SPEEDATA.TXT", kept, "", true},
      {"the length of SPEEDATA.TXT", kept, "", true},
      {"the length of TMPSPEED.DAT", kept, "", true},
      {"create TMPSPEED.MOV", kept, "", true},
      {"write TMPSPEED.MOV", kept, "", true},
      {"write TMPSPEED.MOV through to the disk", kept, "", true},
      {"close TMPSPEED.MOV", kept, "", true},
      {"read TMPSPEED.DAT", kept, "", true},
      {"read the end of TMPSPEED.DAT", kept, "", true},
      {"write SPEEDATA.TXT", kept, "", true},
      {"write SPEEDATA.TXT through to the disk", kept, "", true},
      // Once on the disk the speeds are in SPEEDATA.TXT, whatever the close says.
      {"close SPEEDATA.TXT", {kAllAdded}, all_new, false},
      // TMPSPEED.DAT cannot be deleted, but is emptied so that its speeds do not come twice.
      {"delete TMPSPEED.DAT", {kAllAdded}, all_new, true},
      // TMPSPEED.MOV cannot be deleted, but is emptied, so that it tells of no move.
      {"delete TMPSPEED.MOV", {kAllAdded}, all_new, false},
  };
  ASSERT_EQ(clean.steps, static_cast<int>(std::size(expected)));

  for (int fail_at = 1; fail_at <= clean.steps; ++fail_at) {
    const Expected& e = expected[fail_at - 1];
    SCOPED_TRACE(e.step);
    prepare(dir);
    const Outcome outcome = run_get(dir, fail_at, os_file_system());
    EXPECT_FALSE(fs::exists(dir.path() / "TMPSPEED.MOV") &&
                 !read_file(dir.path() / "TMPSPEED.MOV").empty());
    if (fail_at == 2 || fail_at == 3) {
      EXPECT_TRUE(outcome.ended_by_trap);
      EXPECT_EQ(outcome.speed_data, kSpeedDataBefore);
      EXPECT_EQ(outcome.temporary, kLeftOver);
      continue;
    }
    EXPECT_FALSE(outcome.ended_by_trap);
    EXPECT_EQ(outcome.closing, e.closing);
    EXPECT_EQ(outcome.temporary_left, e.temporary_left);
    if (e.speed_data.empty()) {
      // Kept back: SPEEDATA.TXT exactly as before, TMPSPEED.DAT with every speed found.
      EXPECT_EQ(outcome.speed_data, kSpeedDataBefore);
      EXPECT_EQ(outcome.temporary, kLeftOver + kFoundInCalls1 + kFoundInCalls2);
      // The next run, with no log to scan, adds them once.
      const Outcome next = run_get(dir, 0, os_file_system(), false);
      EXPECT_EQ(next.closing, Lines{kAllAdded});
      EXPECT_EQ(next.speed_data, kKept + all_new);
      EXPECT_FALSE(next.temporary_left);
    } else {
      EXPECT_EQ(outcome.speed_data, kKept + e.speed_data);
      EXPECT_EQ(outcome.temporary, "");
    }
  }
}

// With no log slot used, the filter runs under the configuration's trap: its first failing
// step ends the program, and SPEEDATA.TXT keeps nothing of a part-done append.
TEST(FailingSteps, UnderTheConfigurationTrapNothingIsAppendedByHalf) {
  const test::ScratchDirectory dir;
  const std::string many = [] {
    std::string values;
    for (int i = 0; i < 20000; ++i) values += "14400\r\n";  // more than one output buffer
    return values;
  }();
  const auto prepare_many = [&] {
    prepare(dir);
    write_file(dir.path() / "TMPSPEED.DAT", many);
  };
  prepare_many();
  const Outcome clean = run_get(dir, 0, os_file_system(), false);
  ASSERT_EQ(clean.speed_data, kKept + many);
  int kept_back = 0;
  int moved = 0;
  // Steps 1 and 2 look at what an earlier run left, step 3 opens TMPSPEED.DAT: all three
  // end the run before anything changes (EachStepOfTheCommandInTurn).
  for (int fail_at = 4; fail_at <= clean.steps; ++fail_at) {
    SCOPED_TRACE(fail_at);
    prepare_many();
    const Outcome outcome = run_get(dir, fail_at, os_file_system(), false);
    EXPECT_EQ(outcome.ended_by_trap, outcome.closing != Lines{kAllAdded});
    // Every speed is in exactly one of the two files.
    if (outcome.speed_data == kSpeedDataBefore) {
      EXPECT_EQ(outcome.temporary, many);
      EXPECT_EQ(outcome.closing, Lines{kConfigTrap});
      ++kept_back;
    } else {
      EXPECT_EQ(outcome.speed_data, kKept + many);
      EXPECT_EQ(outcome.temporary, "");
      // The close ends the run before the closing lines, a failing delete after them.
      const Lines ended_at_close = {kConfigTrap};
      const Lines ended_at_delete = {kAllAdded, kVersion, kConfigTrap};
      EXPECT_TRUE(outcome.closing == Lines{kAllAdded} || outcome.closing == ended_at_close ||
                  outcome.closing == ended_at_delete)
          << ::testing::PrintToString(outcome.closing);
      ++moved;
    }
  }
  EXPECT_GT(kept_back, 5);
  EXPECT_EQ(moved, 3);  // a failing close, or delete of TMPSPEED.DAT or TMPSPEED.MOV
}

// The files of the system, except that TMPSPEED.DAT can be neither deleted nor emptied.
class StuckTemporaryFile final : public test::ForwardingFileSystem {
 public:
  std::unique_ptr<ByteSink> open_write(const std::string& name) override {
    return name == kTemporarySpeedFile ? nullptr : inner_.open_write(name);
  }
  RemoveResult remove(const std::string& name) override {
    return name == kTemporarySpeedFile ? RemoveResult::failed : inner_.remove(name);
  }
};

TEST(FailingSteps, ATemporaryFileThatStaysIsNamedToTheOperator) {
  const test::ScratchDirectory dir;
  prepare(dir);
  StuckTemporaryFile stuck;
  const Outcome outcome = run_get(dir, 0, stuck);
  EXPECT_EQ(outcome.closing, (Lines{kAllAdded, kDeleteByHand}));
  EXPECT_EQ(outcome.speed_data, kKept + kLeftOver + kFromCalls1 + kFromCalls2);
  EXPECT_TRUE(outcome.temporary_left);
}

}  // namespace
}  // namespace qlx
