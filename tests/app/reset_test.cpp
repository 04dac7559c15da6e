// RST run as an operator runs it: the question, the answers, and the speed data deleted
// or kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

using test::board_lines;
using test::console_lines;
using test::kResetQuestionLines;
using test::ScratchDrive;

const std::string kDeleted = console_lines({"", test::kResetDeleted});
const std::string kAborted = console_lines({"", test::kResetAborted});

// Each row feeds one input to RST and compares the whole console output, echoed answer included.
// YES deletes only in capitals, though blanks or quotes around it do no harm; other single answers
// abort. A comma brings the question back: "YES,\nYES\n" shows the prompt twice with the redo text
// between, then deletes.
TEST(Reset, Answers) {
  struct Row {
    const char* name;
    std::string input;
    std::string dialogue;  // what follows the question block
    bool deletes;
  };
  const std::string prompt = "Do you wish to continue ? ";
  // The leading line end leaves an empty line between the echoed answer and the message.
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
    // Every row gets its own drive, so a file deleted by one answer is not missing for the next.
    const ScratchDrive drive;
    drive.configure(board_lines());
    drive.put("SPEEDATA.TXT", "2400\r\n");
    drive.put("TMPSPEED.DAT", "9600\r\n");
    const auto result = drive.run({"RST"}, row.input);
    EXPECT_EQ(result.output, kResetQuestionLines + row.dialogue) << row.name;
    EXPECT_EQ(drive.has("SPEEDATA.TXT"), !row.deletes) << row.name;
    // TMPSPEED.DAT must survive even a YES: the reset takes SPEEDATA.TXT and leaves this file
    // alone.
    EXPECT_TRUE(drive.has("TMPSPEED.DAT")) << row.name;
    EXPECT_EQ(result.status, 0) << row.name;
  }
}

// With no SPEEDATA.TXT on the drive, YES still reports the data as deleted and ends with status 0:
// a missing file is no failure.
TEST(Reset, WithoutSpeedDataEndsNormally) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  const auto result = drive.run({"RST"}, "YES\n");
  EXPECT_EQ(result.output, kResetQuestionLines + "Do you wish to continue ? YES\n" + kDeleted);
  EXPECT_EQ(result.status, 0);
}

// The inner directory keeps SPEEDATA.TXT from being empty, since a plain delete may remove an
// empty directory. The refusal must show in the closing text alone, as the status stays 0.
TEST(Reset, SpeedDataThatCannotBeDeletedIsKeptAndSaidSo) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  // A directory of that name stands for a file the system will not delete.
  std::filesystem::create_directories(drive.work() / "SPEEDATA.TXT" / "held");
  const auto result = drive.run({"RST"}, "YES\n");
  EXPECT_EQ(result.output, kResetQuestionLines + "Do you wish to continue ? YES\n" +
                               console_lines({"", test::kResetKept}));
  EXPECT_TRUE(drive.has("SPEEDATA.TXT/held"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qlx
