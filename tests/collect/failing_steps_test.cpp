// GET with each of its file steps failing in turn: no speed is lost, none is added twice,
// and no failure is reported as success.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/collect.hpp"
#include "support/console_texts.hpp"
#include "support/forwarding_files.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::kAllAdded;
using test::kCheckSpeedData;
using test::kDeleteByHand;
using test::kKeptForNextRun;
using test::kLeftAsItWas;
using test::kNoConfiguration;
using test::kNotRecorded;
using test::kOthersAdded;
using test::kVersionLine;
using test::read_file;
using test::write_file;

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
  bool stopped = false;
  std::string speed_data;
  bool temporary_left = false;
  std::string temporary;
  std::vector<std::string> steps;  // the names of the steps taken
};

// One GET in a work directory prepared afresh, with step `failing` failing (none by default).
Outcome run_get(const test::ScratchDirectory& dir, const test::FailingStep& failing,
                FileSystem& inner, bool with_logs = true) {
  test::StepFileSystem files(failing, inner);
  test::TestRun t({}, files);
  const test::CurrentDirectory in_work(dir.path());
  Outcome outcome;
  try {
    collect_speeds(t.run, board(with_logs), {{kNoConfiguration}, {}});
  } catch (const ProgramEnd&) {
    outcome.stopped = true;
  }
  outcome.steps = files.steps();
  bool after_version = false;
  for (const auto& line : t.sink.lines) {
    std::string text;
    for (const auto& rc : line) text += rc.c;
    if (after_version) outcome.closing.push_back(text);
    // A stop writes the version where the cursor is, behind a line of marks too.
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
  const Outcome clean = run_get(dir, {}, os_file_system());
  ASSERT_EQ(clean.closing, Lines{kAllAdded});
  ASSERT_EQ(clean.speed_data, kKept + kLeftOver + kFromCalls1 + kFromCalls2);
  ASSERT_FALSE(clean.temporary_left);

  const std::string all_new = kLeftOver + kFromCalls1 + kFromCalls2;
  const Lines kept = {kLeftAsItWas, kKeptForNextRun};
  struct Expected {
    std::string step;  // a name that came in an earlier row stands for its next occurrence
    Lines closing;
    std::string speed_data;  // the speeds added to what SPEEDATA.TXT kept; "" when kept back
    bool temporary_left;
    bool stopped = false;
  };
  // The steps in the order the command takes them. The look at the end of what an earlier
  // run left and the open of TMPSPEED.DAT end the run, as a configuration that cannot be
  // read does, before anything changes.
  const Expected expected[] = {
      // Whether the board keeps log marks, and what an earlier run left, that cannot be
      // looked at stops the run before anything changes.
      {"exists LOGMARKS.DAT", {}, "", true, true},
      {"exists TMPSPEED.MOV", {}, "", true, true},
      {"exists TMPSPEED.DAT", {}, "", true, true},
      // When the length of TMPSPEED.DAT cannot be known, its end is not looked at.
      {"size TMPSPEED.DAT", {kAllAdded}, all_new, false},
      {"read_at TMPSPEED.DAT", {}, "", true, true},
      {"open_append TMPSPEED.DAT", {}, "", true, true},
      {"open_read CALLS1.LOG", {kAllAdded}, kLeftOver + kFromCalls2, false},
      // A log that cannot be told from a file of the program's own is not read.
      {"facts CALLS1.LOG", {kAllAdded}, kLeftOver + kFromCalls2, false},
      {"read CALLS1.LOG", {kAllAdded}, kLeftOver + kFromCalls2, false},
      {"read CALLS1.LOG", {kAllAdded}, all_new, false},  // the read that meets the end
      {"open_read CALLS2.LOG", {kAllAdded}, kLeftOver + kFromCalls1, false},
      {"facts CALLS2.LOG", {kAllAdded}, kLeftOver + kFromCalls1, false},
      {"read CALLS2.LOG", {kAllAdded}, kLeftOver + kFromCalls1, false},
      {"read CALLS2.LOG", {kAllAdded}, all_new, false},  // the read that meets the end
      {"write TMPSPEED.DAT", {kNotRecorded, kOthersAdded}, kLeftOver, false},
      // Not on the disk yet, the speeds are still in the file to be moved.
      {"sync TMPSPEED.DAT", {kAllAdded}, all_new, false},
      // A close that fails has lost nothing when the file holds every speed written.
      {"close TMPSPEED.DAT", {kAllAdded}, all_new, false},
      {"open_read TMPSPEED.DAT", kept, "", true},
      {"open_append SPEEDATA.TXT", kept, "", true},
      {"size SPEEDATA.TXT", kept, "", true},
      {"size TMPSPEED.DAT", kept, "", true},
      {"open_new TMPSPEED.MOV", kept, "", true},
      {"write TMPSPEED.MOV", kept, "", true},
      {"sync TMPSPEED.MOV", kept, "", true},
      {"close TMPSPEED.MOV", kept, "", true},
      {"sync_directory .", kept, "", true},
      {"read TMPSPEED.DAT", kept, "", true},
      {"read TMPSPEED.DAT", kept, "", true},  // the read that meets the end
      {"write SPEEDATA.TXT", kept, "", true},
      {"sync SPEEDATA.TXT", kept, "", true},
      // Once on the disk the speeds are in SPEEDATA.TXT, whatever the close says.
      {"close SPEEDATA.TXT", {kAllAdded}, all_new, false},
      // TMPSPEED.DAT cannot be deleted, but is emptied so that its speeds do not come twice.
      {"remove TMPSPEED.DAT", {kAllAdded}, all_new, true},
      // Should a deletion not reach the disk, the next run finds the move done.
      {"sync_directory .", {kAllAdded}, all_new, false},
      // TMPSPEED.MOV cannot be deleted, but is emptied, so that it tells of no move.
      {"remove TMPSPEED.MOV", {kAllAdded}, all_new, false},
      {"sync_directory .", {kAllAdded}, all_new, false},
  };
  Lines steps;
  for (const Expected& e : expected) steps.push_back(e.step);
  ASSERT_EQ(clean.steps, steps);

  for (std::size_t n = 1; n <= std::size(expected); ++n) {
    const Expected& e = expected[n - 1];
    const auto occurrence =
        std::count(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n), e.step);
    SCOPED_TRACE(e.step + " (" + std::to_string(occurrence) + ")");
    prepare(dir);
    const Outcome outcome = run_get(dir, {e.step, static_cast<int>(occurrence)}, os_file_system());
    EXPECT_FALSE(fs::exists(dir.path() / "TMPSPEED.MOV") &&
                 !read_file(dir.path() / "TMPSPEED.MOV").empty());
    if (e.stopped) {
      EXPECT_TRUE(outcome.stopped);
      EXPECT_EQ(outcome.speed_data, kSpeedDataBefore);
      EXPECT_EQ(outcome.temporary, kLeftOver);
      continue;
    }
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.closing, e.closing);
    EXPECT_EQ(outcome.temporary_left, e.temporary_left);
    if (e.speed_data.empty()) {
      // Kept back: SPEEDATA.TXT exactly as before, TMPSPEED.DAT with every speed found.
      EXPECT_EQ(outcome.speed_data, kSpeedDataBefore);
      EXPECT_EQ(outcome.temporary, kLeftOver + kFoundInCalls1 + kFoundInCalls2);
      // The next run, with no log to scan, adds them once.
      const Outcome next = run_get(dir, {}, os_file_system(), false);
      EXPECT_EQ(next.closing, Lines{kAllAdded});
      EXPECT_EQ(next.speed_data, kKept + all_new);
      EXPECT_FALSE(next.temporary_left);
    } else {
      EXPECT_EQ(outcome.speed_data, kKept + e.speed_data);
      EXPECT_EQ(outcome.temporary, "");
    }
  }
}

// With no log slot used, the first failing step of the filter ends the program as a
// configuration that cannot be read does, and SPEEDATA.TXT keeps nothing of a part-done
// append.
TEST(FailingSteps, UnderTheConfigurationsStopNothingIsAppendedByHalf) {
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
  const Outcome clean = run_get(dir, {}, os_file_system(), false);
  ASSERT_EQ(clean.speed_data, kKept + many);
  int kept_back = 0;
  int moved = 0;
  // Steps 1 to 4 look at what an earlier run left, step 5 opens TMPSPEED.DAT: they end the
  // run before anything changes (EachStepOfTheCommandInTurn).
  for (std::size_t n = 6; n <= clean.steps.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n) + ": " + clean.steps[n - 1]);
    prepare_many();
    const Outcome outcome = run_get(dir, static_cast<int>(n), os_file_system(), false);
    EXPECT_EQ(outcome.stopped, outcome.closing != Lines{kAllAdded});
    // Every speed is in exactly one of the two files.
    if (outcome.speed_data == kSpeedDataBefore) {
      EXPECT_EQ(outcome.temporary, many);
      EXPECT_EQ(outcome.closing, Lines{kNoConfiguration});
      ++kept_back;
    } else {
      EXPECT_EQ(outcome.speed_data, kKept + many);
      EXPECT_EQ(outcome.temporary, "");
      // The close ends the run before the closing lines, a failing delete after them.
      const Lines ended_at_close = {kNoConfiguration};
      const Lines ended_at_delete = {kAllAdded, kVersionLine, kNoConfiguration};
      EXPECT_TRUE(outcome.closing == Lines{kAllAdded} || outcome.closing == ended_at_close ||
                  outcome.closing == ended_at_delete)
          << ::testing::PrintToString(outcome.closing);
      ++moved;
    }
  }
  EXPECT_GT(kept_back, 5);
  // A failing close, or delete of TMPSPEED.DAT or TMPSPEED.MOV, or a sync of the directory
  // after either delete.
  EXPECT_EQ(moved, 5);
}

// The files of the system, except that TMPSPEED.DAT can be neither deleted nor emptied.
class StuckTemporaryFile final : public test::ForwardingFileSystem {
 public:
  qlx::Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) override {
    if (name == kTemporarySpeedFile) return Failure{"it is stuck"};
    return inner_.open_write(name);
  }
  qlx::Outcome<RemoveResult> remove(const std::string& name) override {
    if (name == kTemporarySpeedFile) return Failure{"it is stuck"};
    return inner_.remove(name);
  }
};

TEST(FailingSteps, ATemporaryFileThatStaysIsNamedToTheOperator) {
  const test::ScratchDirectory dir;
  prepare(dir);
  StuckTemporaryFile stuck;
  const Outcome outcome = run_get(dir, {}, stuck);
  EXPECT_EQ(outcome.closing, (Lines{kAllAdded, kDeleteByHand}));
  EXPECT_EQ(outcome.speed_data, kKept + kLeftOver + kFromCalls1 + kFromCalls2);
  EXPECT_TRUE(outcome.temporary_left);
}

// The files of the system, except that SPEEDATA.TXT takes no write and cannot be given back
// what it held.
class UnrestorableSpeedData final : public test::ForwardingFileSystem {
  class Sink final : public ByteSink {
   public:
    explicit Sink(std::unique_ptr<ByteSink> inner) : inner_(std::move(inner)) {}
    qlx::Outcome<Done> write(const char*, std::size_t) override { return refused(); }
    qlx::Outcome<Done> cut_back(std::uintmax_t) override { return refused(); }
    qlx::Outcome<Done> close() override { return inner_->close(); }
    qlx::Outcome<Done> sync() override { return inner_->sync(); }
    qlx::Outcome<Done> undo_append() override { return refused(); }
    std::uintmax_t size() const override { return inner_->size(); }

   private:
    static Failure refused() { return Failure{"it takes no change"}; }

    std::unique_ptr<ByteSink> inner_;
  };

 public:
  qlx::Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name,
                                                      Links links) override {
    qlx::Outcome<std::unique_ptr<ByteSink>> inner = inner_.open_append(name, links);
    if (name != kSpeedDataFile || !inner) return inner;
    return std::unique_ptr<ByteSink>(std::make_unique<Sink>(std::move(*inner)));
  }
};

TEST(FailingSteps, ASpeedDataFileThatCannotBeGivenBackIsNamedToTheOperator) {
  const test::ScratchDirectory dir;
  prepare(dir);
  UnrestorableSpeedData unrestorable;
  const Outcome outcome = run_get(dir, {}, unrestorable);
  EXPECT_EQ(outcome.closing, (Lines{kCheckSpeedData, kKeptForNextRun}));
  EXPECT_EQ(outcome.temporary, kLeftOver + kFoundInCalls1 + kFoundInCalls2);
}

// The speeds of SPEEDATA.TXT, line by line, in sorted order.
std::vector<std::string> speed_lines(const test::ScratchDirectory& dir) {
  std::vector<std::string> lines;
  const std::string data =
      fs::exists(dir.path() / "SPEEDATA.TXT") ? read_file(dir.path() / "SPEEDATA.TXT") : "";
  for (std::size_t start = 0; start < data.size();) {
    const std::size_t end = data.find("\r\n", start);
    lines.push_back(data.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// With log marks each step of a GET fails in turn, and the next GET runs without fault:
// then every logon is in SPEEDATA.TXT once, whatever the failing step was.
TEST(FailingSteps, WithLogMarksEveryLogonCountsOnceAfterTheNextGet) {
  const test::ScratchDirectory dir;
  const test::CurrentDirectory in_work(dir.path());
  const auto get = [&](const test::FailingStep& failing) {
    test::StepFileSystem files(failing);
    test::TestRun t({}, files);
    t.run.options.log_marks = true;
    try {
      collect_speeds(t.run, board(true), {{kNoConfiguration}, {}});
    } catch (const ProgramEnd&) {
    }
    return files.steps();
  };
  const auto first_night = [&] {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    write_file(dir.path() / "CALLS1.LOG", kCalls1);
    write_file(dir.path() / "CALLS2.LOG", kCalls2);
    write_file(dir.path() / "SPEEDATA.TXT", kKept);
    get({});
    // The second night's logons.
    write_file(dir.path() / "CALLS1.LOG", kCalls1 + "14:00:00 Login: Di 33600\r\n");
    write_file(dir.path() / "CALLS2.LOG", kCalls2 + "14:30:00 Login: Ed 28800\r\n");
  };
  // Sorted: the logons of a night that failed come a night later.
  const std::vector<std::string> expected = {"14400", "2400", "28800", "300", "33600", "local"};
  first_night();
  const std::vector<std::string> steps = get({});
  ASSERT_EQ(speed_lines(dir), expected);
  ASSERT_GT(steps.size(), 20u);
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n) + ": " + steps[n - 1]);
    first_night();
    get(static_cast<int>(n));
    get({});
    EXPECT_EQ(speed_lines(dir), expected);
    EXPECT_FALSE(fs::exists(dir.path() / "TMPSPEED.MOV"));
  }
}

}  // namespace
}  // namespace qlx
