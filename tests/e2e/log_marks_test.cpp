// GET with log marks (QLX_LOG_MARKS=1), night after night, run as the nightly job runs it:
// every logon that the logs got counts once, whatever happened to the logs in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

using test::logons;
using test::speeds;

void append(const ScratchDrive& drive, const std::string& name, const std::string& bytes) {
  drive.put(name, drive.has(name) ? drive.get(name) + bytes : bytes);
}

test::BinaryResult get(const ScratchDrive& drive, bool marks = true) {
  std::vector<std::string> env = {"QLX_EXIT_STATUS=1"};
  if (marks) env.emplace_back("QLX_LOG_MARKS=1");
  return drive.run_with({"GET"}, env);
}

void configure(const ScratchDrive& drive) {
  std::vector<std::string> lines = test::board_lines();
  lines[7] = "-";  // CALLS1.LOG alone
  drive.configure(lines);
}

TEST(LogMarks, EachLogonCountsOnceNightAfterNight) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1049));
  struct Night {
    const char* what;
    std::string written;     // what the board wrote to the log since the night before
    std::string speed_data;  // SPEEDATA.TXT after the night's GET
  };
  const Night nights[] = {
      {"the first night takes the whole log", "", speeds(1000, 1049)},
      {"a night without logons adds nothing", "", speeds(1000, 1049)},
      {"a last line still being written waits",
       logons(1050, 1051) + "12:59:00 Login: Caller at 4800", speeds(1000, 1051)},
      {"once it has its end it counts", " bps\r\n" + logons(1052, 1052),
       speeds(1000, 1051) + "4800\r\n" + speeds(1052, 1052)},
      {"and the night after adds nothing", "",
       speeds(1000, 1051) + "4800\r\n" + speeds(1052, 1052)},
  };
  for (const Night& night : nights) {
    SCOPED_TRACE(night.what);
    append(drive, "CALLS1.LOG", night.written);
    const auto result = get(drive);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded})));
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), night.speed_data);
    EXPECT_TRUE(drive.has("LOGMARKS.DAT"));
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
    EXPECT_FALSE(drive.has("TMPSPEED.MOV"));
  }
}

// Every way a log can be rotated, after a GET: the new log is read from its start.
TEST(LogMarks, ARotatedOrEmptiedLogIsReadFromItsStart) {
  struct Rotation {
    const char* name;
    void (*rotate)(const ScratchDrive& drive);  // with the logons 2000 to 2059 in the new log
    int last;                                   // the last logon of the new log
  };
  const Rotation rotations[] = {
      {"renamed, and a new log begun",
       [](const ScratchDrive& d) {
         fs::rename(d.work() / "CALLS1.LOG", d.work() / "CALLS1.OLD");
         d.put("CALLS1.LOG", logons(2000, 2059));
       },
       2059},
      {"copied and emptied, and grown past its mark",
       [](const ScratchDrive& d) {
         fs::copy_file(d.work() / "CALLS1.LOG", d.work() / "CALLS1.OLD");
         fs::resize_file(d.work() / "CALLS1.LOG", 0);
         append(d, "CALLS1.LOG", logons(2000, 2059));
       },
       2059},
      {"emptied, and grown again to less than its mark",
       [](const ScratchDrive& d) {
         fs::resize_file(d.work() / "CALLS1.LOG", 0);
         append(d, "CALLS1.LOG", logons(2000, 2004));
       },
       2004},
      {"written anew with the same first lines",
       [](const ScratchDrive& d) { d.put("CALLS1.LOG", logons(1000, 1029) + logons(2000, 2059)); },
       2059},
  };
  for (const Rotation& rotation : rotations) {
    SCOPED_TRACE(rotation.name);
    const ScratchDrive drive;
    configure(drive);
    drive.put("CALLS1.LOG", logons(1000, 1039));
    ASSERT_EQ(get(drive).status, 0);
    rotation.rotate(drive);
    const auto result = get(drive);
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string again = rotation.name == std::string("written anew with the same first lines")
                                  ? speeds(1000, 1029)
                                  : "";
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1039) + again + speeds(2000, rotation.last));
  }
}

TEST(LogMarks, ALogThatCannotBeReadIsToldAndLosesNothing) {
  for (const bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "with log marks" : "without");
    const ScratchDrive drive;
    drive.configure(test::board_lines());  // CALLS1.LOG and CALLS2.LOG
    drive.put("CALLS1.LOG", logons(1000, 1009));
    const auto result = get(drive, marks);
    // The screen is the one of any log: its header, no mark; the job learns of it.
    EXPECT_NE(result.output.find(" Scanning for possible login-data in file: CALLS2.LOG\n"
                                 " s=speed detected and l=local detected\n\n\n\n"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded})));
    EXPECT_EQ(result.errors, "qlx_morv: cannot read " +
                                 test::drive_as_given((drive.work() / "CALLS2.LOG").string()) +
                                 ": No such file or directory\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1009));
    if (!marks) continue;
    // Once it can be read, its logons count, and those of the other log not again.
    drive.put("CALLS2.LOG", logons(2000, 2009));
    EXPECT_EQ(get(drive).status, 0);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1009) + speeds(2000, 2009));
  }
}

TEST(LogMarks, ANightWhoseSpeedsCannotBeMovedLeavesThemInTheLogs) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1009));
  ASSERT_EQ(get(drive).status, 0);
  const std::string marks = drive.get("LOGMARKS.DAT");
  append(drive, "CALLS1.LOG", logons(1010, 1019));
  // SPEEDATA.TXT cannot take them: a directory stands in its place.
  fs::rename(drive.work() / "SPEEDATA.TXT", drive.work() / "SPEEDATA.OLD");
  fs::create_directory(drive.work() / "SPEEDATA.TXT");
  for (int night = 0; night < 3; ++night) {
    const auto failed = get(drive);
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(
        failed.output.ends_with(test::console_lines({test::kLeftAsItWas, test::kTakenAgain})))
        << failed.output;
    EXPECT_FALSE(failed.errors.empty());
    EXPECT_EQ(drive.get("LOGMARKS.DAT"), marks);
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  }
  fs::remove(drive.work() / "SPEEDATA.TXT");
  fs::rename(drive.work() / "SPEEDATA.OLD", drive.work() / "SPEEDATA.TXT");
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1019));
}

TEST(LogMarks, ResetKeepsTheMarks) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1009));
  ASSERT_EQ(get(drive).status, 0);
  drive.run({"RST"}, "YES\n");
  EXPECT_FALSE(drive.has("SPEEDATA.TXT"));
  EXPECT_TRUE(drive.has("LOGMARKS.DAT"));
  append(drive, "CALLS1.LOG", logons(1010, 1011));
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1010, 1011));
  // Without its marks GET counts the logs again from their start.
  fs::remove(drive.work() / "LOGMARKS.DAT");
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1010, 1011) + speeds(1000, 1011));
}

TEST(LogMarks, MarksThatCannotBeReadStopTheRunBeforeAnythingChanges) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1009));
  drive.put("SPEEDATA.TXT", "300\r\n");
  drive.put("LOGMARKS.DAT", "1 99 not a mark\r\n");
  const auto result = get(drive);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find(test::kVersionLine + "\n I cannot read LOGMARKS.DAT"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.errors, "qlx_morv: cannot read " +
                               test::drive_as_given((drive.work() / "LOGMARKS.DAT").string()) +
                               ": it holds no log marks\n");
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n");
  EXPECT_EQ(drive.get("LOGMARKS.DAT"), "1 99 not a mark\r\n");
}

}  // namespace
}  // namespace qlx
