/*
 * Checks which items InFile reads and which bytes OutFile leaves behind, on real files in a
 * scratch directory. A TestRun supplies the file access both classes are built on; to make a
 * chosen step fail, a test hands it a StepFileSystem first. Failures are looked for in two places,
 * the file object itself and an optional ToldSteps reporter. The byte checks run from tables of
 * WriteCase through one parameterised test, which closes the file before reading it back, since
 * written text may still be in the buffer.
 */
#include "files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"
#include "support/told_steps.hpp"

namespace qlx {
namespace {

using test::read_file;
using test::ScratchDirectory;
using test::TestRun;
using test::write_file;

TEST(InFile, ReadsItemsAndNumbersUntilTheEnd) {
  const ScratchDirectory dir;
  write_file(dir.path() / "f", "2 rows\r\n\"a,b\"\r\nlast");
  TestRun t;
  InFile file(t.run.files);
  file.open(dir / "f");
  // The number ends at the blank, which leaves "rows" as the next item. In "a,b" the quotes keep
  // the comma inside the item and are dropped themselves.
  EXPECT_EQ(file.read_number_item(10), "2");
  EXPECT_EQ(file.read_item(), "rows");
  EXPECT_EQ(file.read_item(), "a,b");
  EXPECT_FALSE(file.at_end());
  EXPECT_EQ(file.read_item(), "last");
  EXPECT_TRUE(file.at_end());
}

TEST(InFile, EveryFailingStepGoesToTheReporterAndTheFileGoesOn) {
  const ScratchDirectory dir;
  write_file(dir.path() / "one", "x\r\n");
  TestRun t;
  test::ToldSteps told;
  InFile file(t.run.files, &told);

  EXPECT_FALSE(file.open(dir / "missing"));
  EXPECT_TRUE(file.at_end());  // a file that is not open counts as ended
  // Two failures from two calls: the open, and at_end on a file that is not open, which counts as
  // a failing step too.
  ASSERT_EQ(told.failures.size(), 2U);
  EXPECT_EQ(told.failures[0], "cannot read " + (dir / "missing") + ": No such file or directory");
  EXPECT_EQ(told.failures[1], told.failures[0]);  // the file's first failure

  // The same object is opened again after its failure and reads normally.
  EXPECT_TRUE(file.open(dir / "one"));
  EXPECT_EQ(file.read_item(), "x");
  EXPECT_EQ(file.read_item(), "");  // past the end
  // The two steps from above and the read past the end; the successful open and read add none.
  EXPECT_EQ(told.steps.size(), 3U);
  EXPECT_EQ(t.transcript(), "");
}

TEST(InFile, WithoutAReporterAFailingStepIsKeptByTheFileAlone) {
  const ScratchDirectory dir;
  TestRun t;
  InFile file(t.run.files);
  EXPECT_FALSE(file.open(dir / "missing"));
  EXPECT_TRUE(file.had_failure());
  EXPECT_EQ(file.failure(), "cannot read " + (dir / "missing") + ": No such file or directory");
  EXPECT_EQ(t.transcript(), "");
  EXPECT_TRUE(t.errors.lines.empty());
}

// On Linux a directory can be opened read-only and fails only when read, so a successful open call
// alone does not prove that there is a file to read.
TEST(InFile, ADirectoryCannotBeOpenedForReading) {
  const ScratchDirectory dir;
  TestRun t;
  InFile file(t.run.files);
  file.open(dir.path().string());
  EXPECT_FALSE(file.is_open());
}

TEST(InFile, AFailedReadEndsTheFile) {
  const ScratchDirectory dir;
  write_file(dir.path() / "f", "a\r\nb\r\n");
  test::StepFileSystem files("read " + (dir / "f"));
  // The StepFileSystem is declared before the TestRun that works on it, so it is destroyed after
  // it.
  TestRun t({}, files);
  test::ToldSteps told;
  InFile file(t.run.files, &told);
  file.open(dir / "f");
  // Two items are in the file, so only the failed read can make it count as ended.
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(told.steps, std::vector<std::string>{"read " + (dir / "f")});
}

// One way of writing and the exact bytes expected from it. The write function gets the file
// already open and leaves closing it to the test.
struct WriteCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within its table.
  const char* name;
  std::optional<std::string> before;  // the file before it is opened; none: it is missing
  bool append;                        // opened for appending, else for writing
  std::function<void(OutFile&)> write;
  std::string after;
};

// Names a case in the test listing.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class OutFileWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OutFileWrites, LeaveTheseBytesInTheFile) {
  const WriteCase& c = GetParam();
  const ScratchDirectory dir;
  const std::string name = dir / "f";
  if (c.before) write_file(name, *c.before);
  TestRun t;
  OutFile file(t.run.files);
  if (c.append) {
    file.open_append(name);
  } else {
    file.open_write(name);
  }
  c.write(file);
  file.close();
  EXPECT_EQ(read_file(name), c.after);
}

// Longer than the 128 bytes searched for a mark, so a mark in front of it lies outside the window
// and one behind it inside. It and kNewLine must stay above the tables, which copy them during
// start-up in order of definition.
const std::string kOld(200, 'o');
// Writes "new" and a line end.
const auto kNewLine = [](OutFile& file) {
  file.text("new");
  file.line_end();
};

const WriteCase kWriteCases[] = {
    {"items_with_the_file_column", std::nullopt, false,
     [](OutFile& file) {
       file.text("ab");
       // Columns count from 1 and name the next place to write: after "ab" it is 3, two blanks
       // bring it to 5, and the three counted characters of the escape sequence to 8.
       file.tab_to(5);
       file.text("\x1b[0m");  // ESC does not count, the other characters do
       EXPECT_EQ(file.column(), 8);
       file.number(12.0f);
       file.line_end();
       // After the bar in column 45, spaces(256) writes 256 - 255 = 1 blank and the second bar
       // lands in column 47. From 48, zone() adds 9 blanks up to column 57, where the next
       // 14-column zone starts.
       file.tab_to(300);  // 300 lies beyond the width of 255: column 45
       file.text("|");
       file.spaces(256);
       file.text("|");
       file.zone();
       file.text("z");
     },
     "ab  \x1b[0m 12 \r\n" + std::string(44, ' ') + "| |" + std::string(9, ' ') + "z"},
    {"tab_to_a_left_column_starts_a_new_line", std::nullopt, false,
     [](OutFile& file) {
       file.text("abcdef");
       // The column is already 7, past 3, so the line is ended first and two blanks lead to column
       // 3 of the next.
       file.tab_to(3);
       file.text("|");
     },
     "abcdef\r\n  |"},
    {"appending_creates_a_missing_file", std::nullopt, true, [](OutFile& file) { file.text("x"); },
     "x"},
    {"writing_replaces_an_existing_file", "old contents", false, [](OutFile&) {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutFileWrites, ::testing::ValuesIn(kWriteCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Appending writes from the first end-of-file mark in the last 128 bytes.
const WriteCase kAppendAtMarkCases[] = {
    {"no_mark", "2400\r\n", true, kNewLine, "2400\r\nnew\r\n"},
    {"mark_at_end", "2400\r\n\x1a", true, kNewLine, "2400\r\nnew\r\n"},
    {"text_behind_mark_is_cut", "2400\r\n\x1aold\x1a", true, kNewLine, "2400\r\nnew\r\n"},
    {"mark_before_the_window_is_kept", "a\x1a" + kOld, true, kNewLine, "a\x1a" + kOld + "new\r\n"},
    {"first_mark_in_the_window",
     kOld + "\x1a"
            "b\x1a",
     true, kNewLine, kOld + "new\r\n"},
    {"last_line_without_line_end", "2400", true, kNewLine, "2400new\r\n"},
};

// The same test runs a second table, so this prefix must differ from "Cases". In
// mark_before_the_window_is_kept the file has 202 bytes and the window starts at offset 74, far
// behind the mark at offset 1.
INSTANTIATE_TEST_SUITE_P(AppendAtMark, OutFileWrites, ::testing::ValuesIn(kAppendAtMarkCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(OutFile, WritesToAFileThatIsNotOpenAreFailingSteps) {
  TestRun t;
  test::ToldSteps told;
  OutFile file(t.run.files, &told);
  EXPECT_FALSE(file.open_write(""));
  EXPECT_TRUE(file.had_failure());
  EXPECT_FALSE(file.text("x"));
  EXPECT_EQ(told.steps.size(), 2U);
}

TEST(OutFile, AWriteThatFailsIsAFailureOfTheFile) {
  const ScratchDirectory dir;
  const std::string name = dir / "SPEEDATA.TXT";
  test::StepFileSystem files("write " + name);
  TestRun t({}, files);
  OutFile file(t.run.files);
  file.open_append(name);
  ASSERT_TRUE(file.is_open());
  file.text("2400");
  file.line_end();
  EXPECT_FALSE(file.had_failure());  // still in the buffer
  // The buffered line is written only now, so a caller has to ask for failures after closing, not
  // just after the last line.
  file.close();
  EXPECT_TRUE(file.had_failure());
}

TEST(OutFile, UndoAppendGivesBackExactlyWhatTheFileHeld) {
  const ScratchDirectory dir;
  const std::string name = dir / "SPEEDATA.TXT";
  // Appending cuts from the mark at offset 6, so undoing must bring back the mark and "tail", not
  // merely shorten the file.
  const std::string before = "2400\r\n\x1atail";
  write_file(name, before);
  TestRun t;
  OutFile file(t.run.files);
  file.open_append(name);
  file.text(std::string(100000, '9'));  // more than a buffer, so some of it is on disk
  EXPECT_TRUE(file.undo_append());
  EXPECT_EQ(read_file(name), before);

  const std::string fresh = dir / "fresh.txt";
  file.open_append(fresh);
  file.text("x");
  EXPECT_TRUE(file.undo_append());
  // A file that appending created is removed, not left behind empty.
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(OutFile, WhatReachesTheDiskWhileWritingEndsWithAWholeLine) {
  const ScratchDirectory dir;
  const std::string name = dir / "TMPSPEED.DAT";
  TestRun t;
  OutFile file(t.run.files);
  file.open_append(name);
  std::uintmax_t seen = 0;
  int flushes = 0;
  for (int i = 0; i < 100000; ++i) {
    file.text(i % 2 == 0 ? "14400" : "local");
    const std::uintmax_t size = std::filesystem::file_size(name);
    // Looks between an item and its line end, when an unfinished line is pending. As seen starts
    // at 0, a still empty file is passed over and substr never gets a position before the start.
    if (size != seen) {
      const std::string on_disk = read_file(name);
      ASSERT_EQ(on_disk.substr(on_disk.size() - 2), "\r\n") << i;
      seen = size;
      ++flushes;
    }
    file.line_end();
  }
  // The lines come to 700,000 bytes. Several changes of size prove that the check above really ran
  // and that writing does not wait for the close.
  EXPECT_GT(flushes, 5);
}

}  // namespace
}  // namespace qlx
