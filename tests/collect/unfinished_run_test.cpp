// What a GET that was killed part way leaves, and how the next GET sets it right, run as
// the board's maintenance job runs it.
#include <gtest/gtest.h>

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

const std::string kAllAdded = test::console_lines({test::kAllAdded});

// A board with every log slot switched off: GET only moves what TMPSPEED.DAT holds.
void configure_without_logs(const ScratchDrive& drive) {
  std::vector<std::string> lines = test::board_lines();
  for (std::size_t slot = 6; slot < 15; ++slot) lines[slot] = "-";
  drive.configure(lines);
}

struct Leftover {
  const char* name;
  std::string speed_data;  // SPEEDATA.TXT as the killed run left it
  std::string temporary;   // TMPSPEED.DAT
  std::string record;      // TMPSPEED.MOV; empty for none
  std::string after;       // SPEEDATA.TXT after the next GET
};

TEST(UnfinishedRun, TheNextGetAddsEverySpeedOnce) {
  const std::string before = "300\r\n2400\r\n";    // 11 bytes
  const std::string values = "9600\r\nlocal\r\n";  // 13 bytes
  const Leftover cases[] = {
      {"killed_while_scanning", before, values, "", before + values},
      {"killed_after_the_record_was_made", before, values, "11 13\r\n", before + values},
      {"killed_while_moving", before + "9600\r\nlo", values, "11 13\r\n", before + values},
      {"killed_before_deleting_the_temporary_file", before + values, values, "11 13\r\n",
       before + values},
      {"killed_before_deleting_the_record", before + values, "", "11 13\r\n", before + values},
      {"killed_after_emptying_the_temporary_file", before + values, "", "11 13\r\n",
       before + values},
      {"record_cut_short_as_it_was_written", before, values, "11 1", before + values},
      {"speed_cut_short", before, "9600\r\nloc", "", before + "9600\r\n"},
      {"speed_without_its_line_feed", before, "9600\r\nlocal\r", "", before + values},
      // Any line end ends a whole speed; only a last line without one is dropped, however
      // long it is.
      {"lines_ended_by_cr_alone", before, "2400\r9600\r14400", "", before + "2400\r\n9600\r\n"},
      {"lines_ended_by_lf_cr", before, "2400\n\r9600\n\r", "", before + "2400\r\n9600\r\n"},
      {"a_cr_before_an_end_of_file_mark", before, "2400\r24000\r14400\r\x1A", "",
       before + "2400\r\n24000\r\n14400\r\n"},
      {"a_cut_short_line_longer_than_a_block", before, "2400\r\n" + std::string(4100, '9'), "",
       before + "2400\r\n"},
      {"a_cut_short_line_longer_than_two_blocks", before, "2400\r" + std::string(9000, '9'), "",
       before + "2400\r\n"},
      {"nothing_but_a_cut_short_line", before, std::string(5000, '9'), "", before},
  };
  for (const Leftover& c : cases) {
    const ScratchDrive drive;
    configure_without_logs(drive);
    drive.put("SPEEDATA.TXT", c.speed_data);
    if (c.name != std::string("killed_before_deleting_the_record")) {
      drive.put("TMPSPEED.DAT", c.temporary);
    }
    if (!c.record.empty()) drive.put("TMPSPEED.MOV", c.record);
    const auto result = drive.run({"GET"});
    EXPECT_TRUE(result.output.ends_with(kAllAdded)) << c.name << "\n" << result.output;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), c.after) << c.name;
    EXPECT_FALSE(drive.has("TMPSPEED.DAT")) << c.name;
    EXPECT_FALSE(drive.has("TMPSPEED.MOV")) << c.name;
  }
}

TEST(UnfinishedRun, WhatCannotBeSetRightStopsTheRunBeforeAnythingChanges) {
  const ScratchDrive drive;
  configure_without_logs(drive);
  drive.put("SPEEDATA.TXT", "300\r\n9600\r\n");
  drive.put("TMPSPEED.DAT", "9600\r\n");
  // A record that cannot be deleted (here a directory of that name).
  fs::create_directories(drive.work() / "TMPSPEED.MOV" / "held");
  const auto result = drive.run({"GET"});
  EXPECT_TRUE(result.output.ends_with(test::console_lines(
      {test::kVersionLine,
       " An earlier GET did not finish, and what it left could not be set right.",
       test::kLookAtTheFiles})))
      << result.output;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n9600\r\n");
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "9600\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qlx
