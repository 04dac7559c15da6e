// The built program at start-up: command words, the configuration, the syntax screen and
// the reset, run as an operator runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/board.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

using test::board_lines;
using test::ScratchDrive;

const std::string kConfigTrap =
    "QLX_MORV 2.10\n"
    "; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory.\n";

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

const std::string kResetQuestion =
    "\n"
    " Warning: This will delete your SPEEDATA.TXT \n"
    "\n"
    " Are you absolutely sure that this is your intension, since theres no way back??\n"
    "?\n"
    " If so, type YES in capital letters. All other responses will cancel the request\n"
    "!\n"
    "\n";

const std::string kDeleted =
    "\n Now I've deleted the SPEEDATA.TXT file. All speeds are now equal to 0\n";
const std::string kAborted =
    "\n Procedure aborted, or you typed ~yes~, and that's not CAPITAL letters!\n";

TEST(SyntaxScreen, IsLaidOutExactly) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  const auto result = drive.run({});
  EXPECT_EQ(result.output, kSyntaxScreen);
  EXPECT_EQ(result.status, 0);
}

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
    EXPECT_EQ(result.output == kSyntaxScreen, !row.reset) << label;
    EXPECT_EQ(result.output.rfind(kResetQuestion, 0) == 0, row.reset) << label;
    EXPECT_EQ(result.status, 0) << label;
  }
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

TEST(StartUp, WithoutConfigurationEveryCommandButChkStops) {
  const ScratchDrive drive;
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{}, {"GET"}, {"BLT"}, {"RST"}, {"X"}}) {
    const auto result = drive.run(arguments);
    EXPECT_EQ(result.output, kConfigTrap) << ::testing::PrintToString(arguments);
    EXPECT_EQ(result.status, 0);
  }
}

TEST(StartUp, ConfigurationOfFortyFourItemsIsLikeAMissingOne) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines.pop_back();
  drive.configure(lines);
  EXPECT_EQ(drive.run({"RST"}).output, kConfigTrap);
}

TEST(StartUp, CreatesTheWorkDirectory) {
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  const auto result = test::run_binary({}, options);
  EXPECT_EQ(result.output, kConfigTrap);
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "QLX_PROG"));
}

TEST(StartUp, AWorkDirectoryThatCannotBeMadeStopsAtTheConfiguration) {
  const test::ScratchDirectory root;
  test::write_file(root.path() / "file", "not a directory");
  test::BinaryOptions options;
  options.drive = (root.path() / "file").string();
  const auto result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.output, kConfigTrap);
  EXPECT_EQ(result.status, 0);
}

TEST(StartUp, ChkNeitherCreatesNorNeedsTheWorkDirectory) {
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  options.directory = root.path().string();
  const auto result = test::run_binary({"chk"}, options);
  EXPECT_EQ(result.output.find("INI_MORV.TXT not found in your \\QLX_PROG"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "QLX_PROG"));
  EXPECT_EQ(result.status, 0);
}

TEST(Reset, Answers) {
  struct Row {
    const char* name;
    std::string input;
    std::string dialogue;  // what follows the question block
    bool deletes;
  };
  const std::string prompt = "Do you wish to continue ? ";
  const std::string redo = "\nRedo from start\n";
  const Row rows[] = {
      {"yes_in_capitals", "YES\n", prompt + "YES\n" + kDeleted, true},
      {"blanks_around", "  YES  \n", prompt + "  YES  \n" + kDeleted, true},
      {"between_quotes", "\"YES\"\n", prompt + "\"YES\"\n" + kDeleted, true},
      {"small_letters", "yes\n", prompt + "yes\n" + kAborted, false},
      {"mixed_letters", "Yes\n", prompt + "Yes\n" + kAborted, false},
      {"joined_character", "YESS\n", prompt + "YESS\n" + kAborted, false},
      {"empty", "\n", prompt + "\n" + kAborted, false},
      {"no_input_at_all", "", prompt + "\n" + kAborted, false},
      {"comma_asks_again", "YES,\nYES\n", prompt + "YES,\n" + redo + prompt + "YES\n" + kDeleted,
       true},
      {"comma_and_more_asks_again", "YES, NO\nno\n",
       prompt + "YES, NO\n" + redo + prompt + "no\n" + kAborted, false},
      {"windows_line_end", "YES\r\n", prompt + "YES\n" + kDeleted, true},
  };
  for (const Row& row : rows) {
    const ScratchDrive drive;
    drive.configure(board_lines());
    drive.put("SPEEDATA.TXT", "2400\r\n");
    drive.put("TMPSPEED.DAT", "9600\r\n");
    const auto result = drive.run({"RST"}, row.input);
    EXPECT_EQ(result.output, kResetQuestion + row.dialogue) << row.name;
    EXPECT_EQ(drive.has("SPEEDATA.TXT"), !row.deletes) << row.name;
    EXPECT_TRUE(drive.has("TMPSPEED.DAT")) << row.name;
    EXPECT_EQ(result.status, 0) << row.name;
  }
}

TEST(Reset, WithoutSpeedDataEndsNormally) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  const auto result = drive.run({"RST"}, "YES\n");
  EXPECT_EQ(result.output, kResetQuestion + "Do you wish to continue ? YES\n" + kDeleted);
  EXPECT_EQ(result.status, 0);
}

TEST(Reset, SpeedDataThatCannotBeDeletedIsKeptAndSaidSo) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  // A directory of that name stands for a file the system will not delete.
  std::filesystem::create_directories(drive.work() / "SPEEDATA.TXT" / "held");
  const auto result = drive.run({"RST"}, "YES\n");
  EXPECT_EQ(result.output, kResetQuestion +
                               "Do you wish to continue ? YES\n\n"
                               " I could not delete the SPEEDATA.TXT file. All speeds have been "
                               "kept.\n");
  EXPECT_TRUE(drive.has("SPEEDATA.TXT/held"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qlx
