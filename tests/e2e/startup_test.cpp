// The built program at start-up: command words, the configuration and the syntax screen,
// run as an operator runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

using test::board_lines;
using test::kConfigurationStopLines;
using test::kResetQuestionLines;
using test::ScratchDrive;

// The Syntax line is exactly 80 columns wide: 28 characters of text, 37 blanks and the 15 of the
// version block, which therefore starts at column 66. The blanks that end the BLT and GET lines
// are part of the output, so trimming them breaks the comparisons.
const std::string kSyntaxScreen =
    "\n"
    "Syntax: QLX_MORV <parameter>" +
    std::string(37, ' ') +
    " QLX_MORV 2.10 \n"
    "\n"
    "BLT - This will update your bulletin with new speeds.   \n"
    "GET - This will get speeds from the selected logs.      \n"
    "RST - This will delete all previous data. Use with care.\n"
    "CHK - This will scan your SPEEDATA for invalid values.\n";

// Needs a configuration although no command is given: without one the same call prints the
// configuration stop lines instead.
TEST(SyntaxScreen, IsLaidOutExactly) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  const auto result = drive.run({});
  EXPECT_EQ(result.output, kSyntaxScreen);
  EXPECT_EQ(result.status, 0);
}

// Case and leading blanks do not matter, and an empty first argument is passed over. A blank after
// the word, a letter more or a second argument makes it no command.
TEST(CommandWord, FormsThatRunACommandAndFormsThatShowTheSyntaxScreen) {
  struct Row {
    std::vector<std::string> arguments;
    bool reset;  // runs RST, else shows the syntax screen
  };
  const Row rows[] = {
      {{"RST"}, true},     {{"rst"}, true},   {{"Rst"}, true},   {{"  rst"}, true},
      {{"", "rst"}, true}, {{"RST "}, false}, {{"RSTX"}, false}, {{"RST", "X"}, false},
      {{}, false},         {{""}, false},     {{"R ST"}, false},
  };
  const ScratchDrive drive;
  drive.configure(board_lines());
  for (const Row& row : rows) {
    const auto result = drive.run(row.arguments);
    const std::string label = ::testing::PrintToString(row.arguments);
    // The two checks go together: a row must show the whole syntax screen or begin with the reset
    // question, not both. rfind with position 0 matches at the start only, so what RST prints
    // after its question is left open.
    EXPECT_EQ(result.output == kSyntaxScreen, !row.reset) << label;
    EXPECT_EQ(result.output.rfind(kResetQuestionLines, 0) == 0, row.reset) << label;
    EXPECT_EQ(result.status, 0) << label;
  }
}

// An argument that looks like an option and is none still shows the syntax screen; standard
// error names it, and a job of today gets exit status 2.
TEST(CommandWord, AnUnknownOptionShowsTheSyntaxScreenAndIsNamed) {
  struct Row {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // Rows with empty errors are the counterpart: their arguments show the syntax screen too, but
  // nothing is named and the status stays 0 even with QLX_EXIT_STATUS=1. Several unknown options
  // are named one per line, in the order given.
  const Row rows[] = {
      {{"--foo"}, "qlx_morv: unknown option --foo\n"},
      {{"--foo", "-x"}, "qlx_morv: unknown option --foo\nqlx_morv: unknown option -x\n"},
      {{"GET", "--verbose"}, "qlx_morv: unknown option --verbose\n"},
      {{"--"}, "qlx_morv: unknown option --\n"},
      {{"--config", "GET"}, ""},
      {{"-"}, ""},
      {{"X"}, ""},
  };
  const ScratchDrive drive;
  drive.configure(board_lines());
  for (const Row& row : rows) {
    for (const bool exit_status : {false, true}) {
      const auto result =
          drive.run_with(row.arguments, {exit_status ? "QLX_EXIT_STATUS=1" : "QLX_EXIT_STATUS="});
      const std::string label =
          ::testing::PrintToString(row.arguments) + (exit_status ? " with" : "");
      EXPECT_EQ(result.output, kSyntaxScreen) << label;
      EXPECT_EQ(result.errors, row.errors) << label;
      // Status 2 needs both the variable set to 1 and a named option: "--foo" gives 2 with it and
      // 0 without, "X" gives 0 either way.
      EXPECT_EQ(result.status, exit_status && !row.errors.empty() ? 2 : 0) << label;
    }
  }
  // Without a configuration the run stops as any other does, after naming the option.
  const ScratchDrive empty;
  const auto result = empty.run_with({"--confg"}, {"QLX_EXIT_STATUS=1"});
  EXPECT_EQ(result.output, kConfigurationStopLines);
  // The second "qlx_morv: " is the start of another message, whose wording is left open; only its
  // place after the option's message is fixed.
  EXPECT_TRUE(result.errors.starts_with("qlx_morv: unknown option --confg\nqlx_morv: "))
      << result.errors;
  // The missing configuration decides the status: 1, not the 2 of an unknown option.
  EXPECT_EQ(result.status, 1);
}

TEST(CommandWord, GetAndBltInAnyCaseDoNotShowTheSyntaxScreen) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  for (const char* word : {"get", "Get", " GET", "blt", "bLt"}) {
    const auto result = drive.run({word});
    EXPECT_EQ(result.output.find("Syntax:"), std::string::npos) << word;
    EXPECT_EQ(result.status, 0);
  }
}

// No arguments and the unknown word X stop here as well, so the configuration is checked before
// the syntax screen is shown.
TEST(StartUp, WithoutConfigurationEveryCommandButChkStops) {
  const ScratchDrive drive;
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{}, {"GET"}, {"BLT"}, {"RST"}, {"X"}}) {
    const auto result = drive.run(arguments);
    EXPECT_EQ(result.output, kConfigurationStopLines) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.status, 0);
  }
}

TEST(StartUp, ConfigurationOfFortyFourItemsIsLikeAMissingOne) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  // One line fewer than the configuration the other tests run with. RST must then stop before its
  // question.
  lines.pop_back();
  drive.configure(lines);
  EXPECT_EQ(drive.run({"RST"}).output, kConfigurationStopLines);
}

TEST(StartUp, CreatesTheWorkDirectory) {
  // A bare directory, not a ScratchDrive, so that QLX_PROG can only come from the run itself. It
  // is made even though the run then stops for want of a configuration.
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  const auto result = test::run_binary({}, options);
  EXPECT_EQ(result.output, kConfigurationStopLines);
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "QLX_PROG"));
}

TEST(StartUp, AWorkDirectoryThatCannotBeMadeStopsAtTheConfiguration) {
  // A file in the place of the work directory: it can neither be made nor entered.
  const test::ScratchDirectory root;
  test::write_file(root.path() / "QLX_PROG", "not a directory");
  test::BinaryOptions options;
  options.drive = root.path().string();
  const auto result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.output, kConfigurationStopLines);
  EXPECT_EQ(result.status, 0);
}

TEST(StartUp, ChkNeitherCreatesNorNeedsTheWorkDirectory) {
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  options.directory = root.path().string();
  const auto result = test::run_binary({"chk"}, options);
  EXPECT_EQ(result.output.find("INI_MORV.TXT not found in your \\QLX_PROG"), std::string::npos);
  // CHK has to branch off before the step that makes QLX_PROG, which the other commands go through
  // even when they stop at the configuration.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "QLX_PROG"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qlx
