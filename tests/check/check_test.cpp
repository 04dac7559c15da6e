// The check command in the test process: its console in colour, and a failing step at
// every point of a run.
#include "check/check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::kInternalError;
using test::kVersionLine;
using test::read_file;
using test::ScratchDirectory;
using test::TestRun;
using test::write_file;

// The quoted item holds a comma on purpose: it is one item here, but two once it has been written
// back without its quotes.
const std::string kCopy = "2400\r\n33600\r\nlocal\r\n\"9600,57600\"\r\n";
const std::string kNumbered =
    "Line      1 - 2400\r\nLine      2 - 33600\r\nLine      3 - local\r\n"
    "Line      4 - 9600,57600\r\n";
// The pass of local writes the last item back unquoted, so for the pass of 9600 it is two items:
// 9600 goes and 57600 stays.
const std::string kItems = "33600\r\n57600\r\n";
const std::string kNumberedItems = "Line      2 - 33600\r\n57600\r\n";

// What a run leaves to look at besides its files, kept after the TestRun that produced it is gone.
struct Outcome {
  std::string transcript;
  std::vector<std::string> errors;  // the lines on standard error
  bool stopped = false;             // the run stopped
};

// One run of the check command in `dir`, with `answer` typed at the question.
Outcome check_in(const ScratchDirectory& dir, FileSystem& files, const std::string& answer) {
  // The command looks for its files in the current directory, so this has to be in place before
  // the run and stay until it has ended.
  const test::CurrentDirectory here(dir.path());
  TestRun t({answer}, files);
  Outcome outcome;
  try {
    // A stop reaches the caller as a ProgramEnd exception. Catching it here lets the tests still
    // look at the console and error lines; other exceptions pass through and fail the test.
    check_speed_data(t.run);
  } catch (const ProgramEnd&) {
    outcome.stopped = true;
  }
  outcome.transcript = t.transcript();
  outcome.errors = t.errors.lines;
  return outcome;
}

// Gives a complete starting point. A run changes or renames these files, so each run needs a fresh
// directory prepared this way.
void prepare(const ScratchDirectory& dir) {
  write_file(dir.path() / "INI_MORV.TXT", test::crlf_lines(test::board_lines()));
  write_file(dir.path() / "SPEEDATA.CHK", kCopy);
}

// A missing file gives no value and an empty file an empty string, so the tests can tell a file
// that is gone from one that was cut to nothing.
std::optional<std::string> file_in(const ScratchDirectory& dir, const std::string& name) {
  if (!fs::exists(dir.path() / name)) return std::nullopt;
  return read_file(dir.path() / name);
}

// These three ends lack the last line end; the comparisons add it.
const std::string kUnnumbered = test::kCopyLeftAsItWas + "\n" + test::kHalted;
const std::string kConfigurationStop =
    " Please copy your orginal INI_MORV.TXT as INI_MORV.TXT to this directory.\n" + test::kHalted;
const std::string kCopyStop =
    " Please copy your orginal SPEEDATA.TXT as SPEEDATA.CHK to this directory.\n" + test::kHalted;

// The size test must come first: with a longer `end` the subtraction would wrap round and
// compare() would throw.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A first run without failures records the file steps. Then the run is repeated once for each step
// with just that one failing, and message, copy and result are checked against what the step's
// phase allows.
TEST(CheckFailures, AFailingStepAnywhereNeverLosesTheCopy) {
  for (const bool numbered : {false, true}) {
    const std::string answer = numbered ? "y" : "n";
    const std::string final_items = numbered ? kNumberedItems : kItems;
    test::StepFileSystem log;
    {
      const ScratchDirectory dir;
      prepare(dir);
      ASSERT_FALSE(check_in(dir, log, answer).stopped);
      ASSERT_EQ(read_file(dir.path() / "SPEEDATA.ERR").substr(0, final_items.size()), final_items);
    }
    // The message each step's failure gives, from the phase the step belongs to. With line
    // numbers the numbering goes with the removal passes, and up to the rename of their
    // result a failing step leaves the copy as it was.
    enum class Phase { copy, configuration_present, numbering, configuration, removals };
    // The phase is worked out from the recorded names and moves on before the message is chosen,
    // so expected[n - 1] belongs to step n.
    Phase phase = Phase::copy;
    bool renamed = false;
    std::vector<std::string> expected;
    for (const std::string& step : log.steps()) {
      const bool configuration = step.find("INI_MORV.TXT") != std::string::npos;
      // The configuration is opened twice, first to see that it is there and later to read its
      // items. The phase reached so far tells the two apart.
      if (step == "open_read INI_MORV.TXT") {
        phase = phase == Phase::copy ? Phase::configuration_present : Phase::configuration;
      } else if (phase == Phase::configuration_present && step == "open_write SPEEDATA.TMP") {
        phase = Phase::numbering;
      } else if (phase == Phase::configuration && !configuration) {
        // The first step that no longer concerns the configuration starts the rewriting; with
        // numbers a failure there gives the numbering message.
        phase = numbered ? Phase::numbering : Phase::removals;
      } else if (phase == Phase::numbering && renamed) {
        phase = Phase::removals;
      }
      // Set after the phase has been chosen, so the rename itself still counts as numbering and
      // only the step after it moves on to the removals.
      renamed = step == "rename SPEEDATA.TMP SPEEDATA.CHK";
      switch (phase) {
        case Phase::copy:
          expected.push_back(kCopyStop);
          break;
        case Phase::configuration_present:
        case Phase::configuration:
          expected.push_back(kConfigurationStop);
          break;
        case Phase::numbering:
          expected.push_back(kUnnumbered);
          break;
        case Phase::removals:
          expected.push_back(kInternalError);
          break;
      }
    }
    // The contents the copy may have after a failure: untouched, numbered in full, or finished.
    // Anything else would be a half-written copy.
    const std::vector<std::string> complete =
        numbered ? std::vector<std::string>{kCopy, kNumbered, final_items}
                 : std::vector<std::string>{kCopy, final_items};
    // Steps are counted from 1, as the failing file system takes them, while the recorded list
    // starts at 0.
    for (std::size_t n = 1; n <= log.steps().size(); ++n) {
      const std::string& step = log.steps()[n - 1];
      const std::string label = answer + ", step " + std::to_string(n) + ": " + step;
      const ScratchDirectory dir;
      prepare(dir);
      test::StepFileSystem failing(static_cast<int>(n));
      const Outcome outcome = check_in(dir, failing, answer);
      const auto copy = file_in(dir, "SPEEDATA.CHK");
      const auto result = file_in(dir, "SPEEDATA.ERR");
      // The one failure that does not stop the run: all items are already in the finished copy, so
      // nothing is lost and the report is still written.
      if (step == "rename SPEEDATA.CHK SPEEDATA.ERR") {
        // The items stay in the copy and the report block stands in a file of its own.
        EXPECT_FALSE(outcome.stopped) << label;
        EXPECT_EQ(copy, final_items) << label;
        ASSERT_TRUE(result) << label;
        EXPECT_EQ(result->substr(0, 80), std::string(80, '\xCD')) << label;
        continue;
      }
      EXPECT_TRUE(outcome.stopped) << label;
      EXPECT_TRUE(ends_with(outcome.transcript, expected[n - 1] + "\n")) << label;
      // Standard error names the file as resolved, and the reason.
      ASSERT_EQ(outcome.errors.size(), 1U) << label;
      EXPECT_NE(outcome.errors[0].find(dir.path().string()), std::string::npos) << label;
      EXPECT_TRUE(ends_with(outcome.errors[0], ": the test failed this step"))
          << label << ": " << outcome.errors[0];
      // The items must be in exactly one place: in the copy with no result file yet, or, once the
      // copy has been renamed, at the start of the result.
      if (copy) {
        EXPECT_NE(std::find(complete.begin(), complete.end(), *copy), complete.end()) << label;
        EXPECT_FALSE(result) << label;
      } else {
        ASSERT_TRUE(result) << label;
        EXPECT_EQ(result->substr(0, final_items.size()), final_items) << label;
      }
      // The message tells the user that the copy was left as it was, so here even a complete
      // numbered copy would be wrong.
      if (expected[n - 1] == kUnnumbered) {
        EXPECT_EQ(copy, kCopy) << label;
      }
    }
  }
}

// Picks the failing step by its name rather than by its number, so a case keeps its meaning when
// steps are added before it.
struct FailingStepCase {
  const char* name;
  std::string answer;
  test::FailingStep step;
  std::string end;   // the last console lines
  std::string copy;  // SPEEDATA.CHK afterwards
};

// Names a case in the test listing.
void PrintTo(const FailingStepCase& c, std::ostream* out) {
  *out << c.name;
}

class CheckFailingStep : public ::testing::TestWithParam<FailingStepCase> {};

TEST_P(CheckFailingStep, StopsTheRunAndKeepsTheCopy) {
  const FailingStepCase& c = GetParam();
  const ScratchDirectory dir;
  prepare(dir);
  test::StepFileSystem failing(c.step);
  const Outcome outcome = check_in(dir, failing, c.answer);
  EXPECT_TRUE(outcome.stopped);
  // Only the end of the console text is compared; each expected end reaches back to the line shown
  // just before the stop.
  EXPECT_TRUE(ends_with(outcome.transcript, c.end)) << outcome.transcript;
  EXPECT_EQ(read_file(dir.path() / "SPEEDATA.CHK"), c.copy);
  EXPECT_FALSE(fs::exists(dir.path() / "SPEEDATA.ERR"));
}

// An end that starts with "please wait" proves that no removal line was shown before the stop,
// while one that starts with "file" follows a removal line.
const FailingStepCase kFailingStepCases[] = {
    // Numbering reads the copy first; before, the copy is only opened.
    {"read_of_the_copy_while_numbering", "y", "read SPEEDATA.CHK",
     "please wait.....\n\n" + test::console_lines({kVersionLine, test::kNumbersNotWritten}) +
         kUnnumbered + "\n",
     kCopy},
    // The removals stop before the copy is replaced.
    {"close_of_the_removals", "n", "close SPEEDATA.TMP",
     "file\n" + test::console_lines({kVersionLine, kInternalError}), kCopy},
    // A rename without effect stops the run instead of reading the wrong copy.
    {"rename_of_the_numbered_copy",
     "y",
     {"rename SPEEDATA.TMP SPEEDATA.CHK", 1},
     " SPEEDATA.TMP could not be renamed to SPEEDATA.CHK.\n" + kUnnumbered + "\n",
     kCopy},
    // With line numbers, the numbering goes with the removals: a failing step there leaves
    // the copy as it was, also once the lines of the passes are shown.
    {"close_of_the_numbered_removals", "y", "close SPEEDATA.TMP",
     "file\n" + test::console_lines({kVersionLine, test::kNumbersNotWritten}) + kUnnumbered + "\n",
     kCopy},
};

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, CheckFailingStep, ::testing::ValuesIn(kFailingStepCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The colours of one console line, as runs of text: "fg/bg:text|fg/bg:text".
std::string coloured(const std::vector<test::RecordedChar>& line) {
  // Starts from -2 because -1 is a colour that does get recorded; the first character thus opens a
  // run in any case. A line without characters gives an empty string.
  std::string text;
  int foreground = -2;
  int background = -2;
  for (const test::RecordedChar& rc : line) {
    if (rc.foreground != foreground || rc.background != background) {
      foreground = rc.foreground;
      background = rc.background;
      // The bar stands between runs only, so a line in a single colour has none.
      if (!text.empty()) text += "|";
      text += std::to_string(foreground) + "/" + std::to_string(background) + ":";
    }
    text += rc.c;
  }
  return text;
}

TEST(CheckConsole, HeaderRemovalLinesAndClosingLineInTheirColours) {
  std::vector<std::string> lines = test::board_lines();
  lines[17] = "1234567";
  const ScratchDirectory dir;
  write_file(dir.path() / "INI_MORV.TXT", test::crlf_lines(lines));
  write_file(dir.path() / "SPEEDATA.CHK", kCopy);
  const test::CurrentDirectory here(dir.path());
  TestRun t({"n"});
  check_speed_data(t.run);
  EXPECT_EQ(t.sink.clears, 1);
  const auto& shown = t.sink.lines;
  ASSERT_GE(shown.size(), 14u);
  const std::string up(76, '\xDF');
  const std::string down(76, '\xDC');
  // The first blank is written before a colour has been set, hence -1/-1; from the next line on
  // the colour is 7 on 0.
  EXPECT_EQ(coloured(shown[0]), "-1/-1: |7/1:\xDB" + up + "\xDB");
  EXPECT_EQ(coloured(shown[1]),
            "7/0: |7/1:\xDB |12/1:Scanning for errors in a copy of SPEEDATA.TXT|15/1:   "
            "22.12.2026|7/1:   QLX_MORV 2.10 \xDB");
  EXPECT_EQ(coloured(shown[2]), "7/0: |7/1:\xDB" + down + "\xDB");
  EXPECT_EQ(coloured(shown[3]), "");
  EXPECT_EQ(coloured(shown[4]), "7/0: Do you want the line-numbers added to each line (y/N) n");
  EXPECT_EQ(coloured(shown[5]), "");
  EXPECT_EQ(coloured(shown[6]),
            "7/0: Removing all [ |15/0:local |7/0:] strings from the "
            "SPEEDATA.CHK file");
  EXPECT_EQ(coloured(shown[7]), "7/0: Removing all [ |15/0:1234567");
  // The blanks that lead to the bracket still have the key's colour 15; the colour goes back to 7
  // with the bracket.
  EXPECT_EQ(coloured(shown[8]),
            "15/0:" + std::string(22, ' ') + "|7/0:] strings from the SPEEDATA.CHK file");
  EXPECT_EQ(coloured(shown[12]), "");
  EXPECT_EQ(coloured(shown[13]), "7/0: The result can now be found in the file |15/0:SPEEDATA.ERR");
  // The closing line ends in colour 15, so this shows that the ordinary colours are restored for
  // whatever is written next.
  EXPECT_EQ(t.console.foreground(), 7);
  EXPECT_EQ(t.console.background(), 0);
}

TEST(CheckConsole, TheStopsBeforeTheHeaderDoNotClearTheScreen) {
  // With neither file there, the missing copy is the one reported, which fixes the order of the
  // two checks.
  for (const bool with_copy : {false, true}) {
    const ScratchDirectory dir;
    if (with_copy) write_file(dir.path() / "SPEEDATA.CHK", kCopy);
    const test::CurrentDirectory here(dir.path());
    TestRun t({"y"});
    EXPECT_THROW(check_speed_data(t.run), ProgramEnd);
    // A complete run clears the screen once, with its header; a stop before that leaves what the
    // user had on the screen.
    EXPECT_EQ(t.sink.clears, 0);
    EXPECT_TRUE(ends_with(t.transcript(), (with_copy ? kConfigurationStop : kCopyStop) + "\n"));
  }
}

}  // namespace
}  // namespace qlx
