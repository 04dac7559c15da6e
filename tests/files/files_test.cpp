#include "files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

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
  InFile file(t.run.files, t.run.traps);
  file.open(dir / "f");
  EXPECT_EQ(file.read_number(), 2.0f);
  EXPECT_EQ(file.read_item(), "rows");
  EXPECT_EQ(file.read_item(), "a,b");
  EXPECT_FALSE(file.at_end());
  EXPECT_EQ(file.read_item(), "last");
  EXPECT_TRUE(file.at_end());
}

TEST(InFile, UnderTheSkipTrapAFailingStepEmptiesTheCurrentTextAndTheRunGoesOn) {
  const ScratchDirectory dir;
  write_file(dir.path() / "one", "x\r\n");
  TestRun t;
  t.run.traps.install_skip();
  InFile file(t.run.files, t.run.traps);

  t.run.current_text = "2400";
  file.open(dir / "missing");
  EXPECT_EQ(t.run.current_text, "");
  t.run.current_text = "2400";
  EXPECT_TRUE(file.at_end());  // a file that is not open counts as ended
  EXPECT_EQ(t.run.current_text, "");

  file.open(dir / "one");
  EXPECT_EQ(file.read_item(), "x");
  t.run.current_text = "2400";
  EXPECT_EQ(file.read_item(), "");  // past the end
  EXPECT_EQ(t.run.current_text, "");
  EXPECT_EQ(t.transcript(), "");
}

TEST(InFile, UnderAStopTrapAFailingStepShowsItsLinesAndEnds) {
  const ScratchDirectory dir;
  TestRun t;
  t.run.traps.install_stop({" first line", " second line"});
  InFile file(t.run.files, t.run.traps);
  EXPECT_THROW(file.open(dir / "missing"), ProgramEnd);
  EXPECT_EQ(t.transcript(), "QLX_MORV 2.10\n first line\n second line\n");
}

TEST(InFile, WithNoTrapAFailingStepIsNamedAndEnds) {
  const ScratchDirectory dir;
  TestRun t;
  InFile file(t.run.files, t.run.traps);
  EXPECT_THROW(file.open(dir / "missing"), ProgramEnd);
  EXPECT_NE(t.transcript().find("could not open"), std::string::npos);
}

TEST(InFile, ADirectoryCannotBeOpenedForReading) {
  const ScratchDirectory dir;
  TestRun t;
  t.run.traps.install_skip();
  InFile file(t.run.files, t.run.traps);
  file.open(dir.path().string());
  EXPECT_FALSE(file.is_open());
}

TEST(InFile, AFailedReadEndsTheFileUnderTheSkipTrap) {
  const ScratchDirectory dir;
  write_file(dir.path() / "f", "a\r\nb\r\n");
  test::StepFileSystem files("read " + (dir / "f"));
  TestRun t({}, files);
  t.run.traps.install_skip();
  InFile file(t.run.files, t.run.traps);
  file.open(dir / "f");
  t.run.current_text = "x";
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(t.run.current_text, "");
}

TEST(OutFile, WritesItemsWithTheFileColumn) {
  const ScratchDirectory dir;
  TestRun t;
  {
    OutFile file(t.run.files, t.run.traps);
    file.open_write(dir / "f");
    file.text("ab");
    file.tab_to(5);
    file.text("\x1b[0m");  // ESC does not count, the other characters do
    EXPECT_EQ(file.column(), 8);
    file.number(12.0f);
    file.line_end();
    file.tab_to(300);  // 300 lies beyond the width of 255: column 45
    file.text("|");
    file.spaces(256);
    file.text("|");
    file.zone();
    file.text("z");
    file.close();
  }
  EXPECT_EQ(read_file(dir.path() / "f"),
            "ab  \x1b[0m 12 \r\n" + std::string(44, ' ') + "| |" + std::string(9, ' ') + "z");
}

TEST(OutFile, TabToALeftColumnStartsANewLine) {
  const ScratchDirectory dir;
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_write(dir / "f");
  file.text("abcdef");
  file.tab_to(3);
  file.text("|");
  file.close();
  EXPECT_EQ(read_file(dir.path() / "f"), "abcdef\r\n  |");
}

TEST(OutFile, WritesToAFileThatIsNotOpenAreFailingSteps) {
  TestRun t;
  t.run.traps.install_skip();
  OutFile file(t.run.files, t.run.traps);
  file.open_write("");
  EXPECT_TRUE(file.had_failure());
  t.run.current_text = "14400";
  file.text("x");
  EXPECT_EQ(t.run.current_text, "");
}

TEST(OutFile, AFullDiskIsAFailureOfTheFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TestRun t;
  t.run.traps.install_skip();
  OutFile file(t.run.files, t.run.traps);
  file.open_append("/dev/full");
  ASSERT_TRUE(file.is_open());
  file.text("2400");
  file.line_end();
  EXPECT_FALSE(file.had_failure());  // still in the buffer
  file.close();
  EXPECT_TRUE(file.had_failure());
}

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
};

// Names a case in the test listing.
void PrintTo(const AppendCase& c, std::ostream* out) {
  *out << c.name;
}

class AppendAtMark : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendAtMark, WritesFromTheMarkInTheLast128Bytes) {
  const ScratchDirectory dir;
  const std::string name = dir / "SPEEDATA.TXT";
  write_file(name, GetParam().before);
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_append(name);
  file.text("new");
  file.line_end();
  file.close();
  EXPECT_EQ(read_file(name), GetParam().after);
}

const std::string kOld(200, 'o');

const AppendCase kAppendCases[] = {
    {"no_mark", "2400\r\n", "2400\r\nnew\r\n"},
    {"mark_at_end", "2400\r\n\x1a", "2400\r\nnew\r\n"},
    {"text_behind_mark_is_cut", "2400\r\n\x1aold\x1a", "2400\r\nnew\r\n"},
    {"mark_before_the_window_is_kept", "a\x1a" + kOld, "a\x1a" + kOld + "new\r\n"},
    {"first_mark_in_the_window",
     kOld + "\x1a"
            "b\x1a",
     kOld + "new\r\n"},
    {"last_line_without_line_end", "2400", "2400new\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppendAtMark, ::testing::ValuesIn(kAppendCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(OutFile, AppendingCreatesAMissingFile) {
  const ScratchDirectory dir;
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_append(dir / "new.txt");
  file.text("x");
  file.close();
  EXPECT_EQ(read_file(dir.path() / "new.txt"), "x");
}

TEST(OutFile, UndoAppendGivesBackExactlyWhatTheFileHeld) {
  const ScratchDirectory dir;
  const std::string name = dir / "SPEEDATA.TXT";
  const std::string before = "2400\r\n\x1atail";
  write_file(name, before);
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_append(name);
  file.text(std::string(100000, '9'));  // more than a buffer, so some of it is on disk
  EXPECT_TRUE(file.undo_append());
  EXPECT_EQ(read_file(name), before);

  const std::string fresh = dir / "fresh.txt";
  file.open_append(fresh);
  file.text("x");
  EXPECT_TRUE(file.undo_append());
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(OutFile, WhatReachesTheDiskWhileWritingEndsWithAWholeLine) {
  const ScratchDirectory dir;
  const std::string name = dir / "TMPSPEED.DAT";
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_append(name);
  std::uintmax_t seen = 0;
  int flushes = 0;
  for (int i = 0; i < 100000; ++i) {
    file.text(i % 2 == 0 ? "14400" : "local");
    const std::uintmax_t size = std::filesystem::file_size(name);
    if (size != seen) {
      const std::string on_disk = read_file(name);
      ASSERT_EQ(on_disk.substr(on_disk.size() - 2), "\r\n") << i;
      seen = size;
      ++flushes;
    }
    file.line_end();
  }
  EXPECT_GT(flushes, 5);
}

TEST(OutFile, WritingReplacesAnExistingFile) {
  const ScratchDirectory dir;
  write_file(dir.path() / "f", "old contents");
  TestRun t;
  OutFile file(t.run.files, t.run.traps);
  file.open_write(dir / "f");
  file.close();
  EXPECT_EQ(read_file(dir.path() / "f"), "");
}

}  // namespace
}  // namespace qlx
