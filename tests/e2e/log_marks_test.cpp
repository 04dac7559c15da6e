// GET with log marks (QLX_LOG_MARKS=1), night after night, run as the nightly job runs it:
// every logon that the logs got counts once, whatever happened to the logs in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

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

// Every way a log can be rotated, after a GET: the new log is read from its start. A log
// is known by its first bytes and by those before its mark, and either of them differing
// makes it another log.
TEST(LogMarks, ARotatedOrEmptiedLogIsReadFromItsStart) {
  struct Rotation {
    const char* name;
    void (*rotate)(const ScratchDrive& drive);  // of the log of the logons 1000 to 1039
    std::string added;                          // what the GET after it adds
  };
  const Rotation rotations[] = {
      {"renamed, and a new log begun",
       [](const ScratchDrive& d) {
         fs::rename(d.work() / "CALLS1.LOG", d.work() / "CALLS1.OLD");
         d.put("CALLS1.LOG", logons(2000, 2059));
       },
       speeds(2000, 2059)},
      {"copied and emptied, and grown past its mark",
       [](const ScratchDrive& d) {
         fs::copy_file(d.work() / "CALLS1.LOG", d.work() / "CALLS1.OLD");
         fs::resize_file(d.work() / "CALLS1.LOG", 0);
         append(d, "CALLS1.LOG", logons(2000, 2059));
       },
       speeds(2000, 2059)},
      {"emptied, and grown again to less than its mark",
       [](const ScratchDrive& d) {
         fs::resize_file(d.work() / "CALLS1.LOG", 0);
         append(d, "CALLS1.LOG", logons(2000, 2004));
       },
       speeds(2000, 2004)},
      {"written anew with the same first lines",
       [](const ScratchDrive& d) { d.put("CALLS1.LOG", logons(1000, 1029) + logons(2000, 2059)); },
       speeds(1000, 1029) + speeds(2000, 2059)},
      // More than the fingerprint's bytes before the mark are as they were: the first ones
      // alone tell the new log.
      {"written anew with other first lines and the same lines before the mark",
       [](const ScratchDrive& d) {
         d.put("CALLS1.LOG", logons(2000, 2019) + logons(1020, 1039) + logons(2020, 2059));
       },
       speeds(2000, 2019) + speeds(1020, 1039) + speeds(2020, 2059)},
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
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1039) + rotation.added);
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

// A LOGMARKS.DAT that cannot be read, or holds no marks, stops the run before anything
// changes, and standard error says why: the system's reason, or the line that is wrong.
TEST(LogMarks, MarksThatCannotBeReadStopTheRunBeforeAnythingChanges) {
  struct Bad {
    const char* what;
    void (*make)(const ScratchDrive& drive);
    std::string reason;
  };
  const Bad bad[] = {
      {"edited by hand",
       [](const ScratchDrive& d) { d.put("LOGMARKS.DAT", "1 99 not a mark\r\n"); },
       "it holds no log marks: line 1 is not \"QLX_MORV log marks 2\""},
      {"cut short",
       [](const ScratchDrive& d) {
         d.put("LOGMARKS.DAT", "QLX_MORV log marks 2\r\n1000 3:f53c478a44d97be1 3:f5");
       },
       "it holds no log marks: line 2 is cut short"},
      {"written by another version",
       [](const ScratchDrive& d) { d.put("LOGMARKS.DAT", "QLX_MORV log marks 3\r\n"); },
       "it holds no log marks: line 1 is not \"QLX_MORV log marks 2\""},
      {"a directory",
       [](const ScratchDrive& d) { fs::create_directory(d.work() / "LOGMARKS.DAT"); },
       "Is a directory"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const ScratchDrive drive;
    configure(drive);
    drive.put("CALLS1.LOG", logons(1000, 1009));
    drive.put("SPEEDATA.TXT", "300\r\n");
    b.make(drive);
    const fs::path marks = drive.work() / "LOGMARKS.DAT";
    const std::string before = fs::is_regular_file(marks) ? drive.get("LOGMARKS.DAT") : "";
    // Whoever starts it: the board has marks.
    for (const bool with_setting : {true, false}) {
      const auto result = get(drive, with_setting);
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(result.output.ends_with(test::console_lines(
          {test::kVersionLine,
           " I cannot read LOGMARKS.DAT in \\QLX_PROG, which says how far GET took the logs.",
           test::kMarksNotRead})))
          << result.output;
      EXPECT_EQ(result.errors, "qlx_morv: cannot read " + test::drive_as_given(marks.string()) +
                                   ": " + b.reason + "\n");
      EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n");
      EXPECT_EQ(fs::is_regular_file(marks) ? drive.get("LOGMARKS.DAT") : "", before);
      EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
    }
  }
}

TEST(LogMarks, MarksThatCannotBeReadForPermissionsStopTheRun) {
  QLX_POSIX_PROGRAM_ONLY("permissions of an ordinary user (setpriv)");
  if (!test::can_run_unprivileged()) GTEST_SKIP() << "no ordinary user can run the program here";
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1009));
  ASSERT_EQ(get(drive).status, 0);
  fs::permissions(drive.work() / "LOGMARKS.DAT", fs::perms::none);
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.env = {"QLX_EXIT_STATUS=1"};
  options.unprivileged = true;
  const auto result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(result.errors, "qlx_morv: cannot read " + (drive.work() / "LOGMARKS.DAT").string() +
                               ": Permission denied\n");
}

// Once a board has LOGMARKS.DAT, every GET reads on from the marks: the sysop's GET typed
// without any setting counts nothing again, and neither does one that says QLX_LOG_MARKS=0.
TEST(LogMarks, TheMarksAreTheBoardsForEveryGet) {
  const ScratchDrive drive;
  drive.configure(test::board_lines());
  drive.put("CALLS1.LOG", logons(1000, 1009));
  drive.put("CALLS2.LOG", logons(2000, 2004));
  ASSERT_EQ(get(drive).status, 0);
  const std::string first_night = speeds(1000, 1009) + speeds(2000, 2004);
  ASSERT_EQ(drive.get("SPEEDATA.TXT"), first_night);
  for (const auto& env : {std::vector<std::string>{"QLX_EXIT_STATUS=1"},
                          std::vector<std::string>{"QLX_EXIT_STATUS=1", "QLX_LOG_MARKS=0"}}) {
    const auto by_hand = drive.run_with({"get"}, env);
    EXPECT_EQ(by_hand.status, 0) << by_hand.output << by_hand.errors;
    EXPECT_TRUE(by_hand.output.ends_with(test::console_lines({test::kAllAdded})));
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), first_night);
  }
  append(drive, "CALLS2.LOG", logons(2005, 2006));
  EXPECT_EQ(drive.run_with({"GET"}, {}).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), first_night + speeds(2005, 2006));
  // A board without marks is as it always was: each GET reads the logs whole.
  const ScratchDrive old_board;
  old_board.configure(test::board_lines());
  old_board.put("CALLS1.LOG", logons(1000, 1001));
  old_board.put("CALLS2.LOG", "");
  EXPECT_EQ(get(old_board, false).status, 0);
  EXPECT_EQ(get(old_board, false).status, 0);
  EXPECT_EQ(old_board.get("SPEEDATA.TXT"), speeds(1000, 1001) + speeds(1000, 1001));
  EXPECT_FALSE(old_board.has("LOGMARKS.DAT"));
}

// What the sysop does to the slots between two nights: a log keeps its mark wherever it is
// named, and only what the logs got since counts.
TEST(LogMarks, AMarkBelongsToItsLogNotToItsSlot) {
  struct Change {
    const char* what;
    void (*change)(const ScratchDrive& drive, std::vector<std::string>& lines);
    std::string also_counted;  // the speeds of logs that are new to the board
  };
  const Change changes[] = {
      {"a new node's log put into slot 1, the others moved down",
       [](const ScratchDrive& d, std::vector<std::string>& lines) {
         d.put("NODE0.LOG", logons(3000, 3002));
         lines[6] = "NODE0.LOG";
         lines[7] = "CALLS1.LOG";
         lines[8] = "CALLS2.LOG";
       },
       speeds(3000, 3002)},
      {"the slots before them switched off, the logs moved on",
       [](const ScratchDrive&, std::vector<std::string>& lines) {
         lines[6] = "-";
         lines[7] = "-CALLS1.LOG";
         lines[10] = "CALLS2.LOG";
         lines[14] = "CALLS1.LOG";
       },
       ""},
      {"one log named in two slots, spelt two ways",
       [](const ScratchDrive&, std::vector<std::string>& lines) { lines[8] = ".\\calls1.log"; },
       ""},
      {"a log renamed, and its slot with it",
       [](const ScratchDrive& d, std::vector<std::string>& lines) {
         fs::rename(d.work() / "CALLS2.LOG", d.work() / "NODE2.LOG");
         lines[7] = "NODE2.LOG";
       },
       ""},
      {"two logs that swap their slots",
       [](const ScratchDrive&, std::vector<std::string>& lines) { std::swap(lines[6], lines[7]); },
       ""},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const ScratchDrive drive;
    std::vector<std::string> lines = test::board_lines();
    drive.configure(lines);
    drive.put("CALLS1.LOG", logons(1000, 1009));
    drive.put("CALLS2.LOG", logons(2000, 2009));
    ASSERT_EQ(get(drive).status, 0);
    change.change(drive, lines);
    drive.configure(lines);
    const std::string log2 = drive.has("NODE2.LOG") ? "NODE2.LOG" : "CALLS2.LOG";
    append(drive, "CALLS1.LOG", logons(1010, 1011));
    append(drive, log2, logons(2010, 2011));
    for (int night = 0; night < 2; ++night) {
      const auto result = get(drive);
      EXPECT_EQ(result.status, 0) << result.output << result.errors;
      EXPECT_EQ(
          drive.get("SPEEDATA.TXT"), speeds(1000, 1009) + speeds(2000, 2009) + [&] {
            // The speeds in the order of the slots.
            std::string added;
            for (const std::string& slot : lines) {
              if (slot == "NODE0.LOG") added += change.also_counted;
              if (slot == "CALLS1.LOG") added += speeds(1010, 1011);
              if (slot == log2) added += speeds(2010, 2011);
            }
            return added;
          }());
    }
  }
}

// A log whose bytes up to its mark are unchanged is read on from the mark, whichever file
// now holds them: a copy of itself that took its place, as a restore or an editor leaves.
TEST(LogMarks, ALogReplacedByACopyOfItselfIsReadOnFromItsMark) {
  for (const int last : {1001, 1039}) {  // a log shorter than a fingerprint, and a longer one
    SCOPED_TRACE(last);
    const ScratchDrive drive;
    configure(drive);
    drive.put("CALLS1.LOG", logons(1000, last));
    ASSERT_EQ(get(drive).status, 0);
    fs::copy_file(drive.work() / "CALLS1.LOG", drive.work() / "CALLS1.NEW");
    append(drive, "CALLS1.NEW", logons(2000, 2001));
    fs::rename(drive.work() / "CALLS1.NEW", drive.work() / "CALLS1.LOG");
    EXPECT_EQ(get(drive).status, 0);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, last) + speeds(2000, 2001));
  }
}

// With marks, an end-of-file mark that a DOS writer put at the end of its log parts two
// texts: what the log gets after it counts, and no item or quote runs across it.
TEST(LogMarks, AnEndOfFileMarkPartsTwoTexts) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1001) + "\x1a");
  ASSERT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1001));
  // Appended behind the mark, with an unclosed quote before a mark of its own.
  append(drive, "CALLS1.LOG",
         logons(1002, 1003) + "12:50:00 \"an unclosed quote\r\n\x1a" + logons(1004, 1004) + "\x1a");
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1004));
  // A writer that puts its logons in place of the last mark.
  std::string log = drive.get("CALLS1.LOG");
  log.pop_back();
  drive.put("CALLS1.LOG", log + logons(1005, 1005) + "\x1a");
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1005));
}

// Moving from the job of old (GET, then empty the logs) to the job with marks: the speeds
// that wait in TMPSPEED.DAT are added before anything is taken from the logs.
TEST(LogMarks, TheSpeedsThatWaitFromTheOldJobAreAddedFirst) {
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1001));
  drive.put("SPEEDATA.TXT", "300\r\n");
  drive.put("TMPSPEED.DAT", "2400\r\n99\r\nlocal\r\n96");  // its last line cut short
  // SPEEDATA.TXT cannot take them tonight: nothing changes, and they wait.
  fs::rename(drive.work() / "SPEEDATA.TXT", drive.work() / "SPEEDATA.OLD");
  fs::create_directory(drive.work() / "SPEEDATA.TXT");
  const auto failed = get(drive);
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.output.ends_with(test::console_lines(
      {test::kVersionLine,
       " The speeds that wait in TMPSPEED.DAT could not be added to SPEEDATA.TXT.",
       " Nothing has been changed; the next GET adds them."})))
      << failed.output;
  EXPECT_FALSE(failed.errors.empty());
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "2400\r\n99\r\nlocal\r\n");
  EXPECT_FALSE(drive.has("LOGMARKS.DAT"));
  fs::remove(drive.work() / "SPEEDATA.TXT");
  fs::rename(drive.work() / "SPEEDATA.OLD", drive.work() / "SPEEDATA.TXT");

  const auto result = get(drive);
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_TRUE(result.output.starts_with(
      test::kGetReportLines +
      test::console_lines({"", " Adding the speeds that an earlier GET left in TMPSPEED.DAT",
                           " s=speed ok and d=deleted", "", "sd", "",
                           " Scanning for possible login-data in file: CALLS1.LOG"})))
      << result.output;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n2400\r\nlocal\r\n" + speeds(1000, 1001));
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  EXPECT_EQ(get(drive).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n2400\r\nlocal\r\n" + speeds(1000, 1001));
}

// LOGMARKS.DAT keeps its mode, owner and group from one GET to the next, as SPEEDATA.TXT
// does; where it cannot keep its owner, standard error says so.
TEST(LogMarks, TheMarksKeepTheirModeOwnerAndGroup) {
  QLX_POSIX_PROGRAM_ONLY("modes and owners of POSIX files");
  const ScratchDrive drive;
  configure(drive);
  drive.put("CALLS1.LOG", logons(1000, 1001));
  ASSERT_EQ(get(drive).status, 0);
  const fs::path marks = drive.work() / "LOGMARKS.DAT";
  fs::permissions(marks, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  append(drive, "CALLS1.LOG", logons(1002, 1002));
  const auto result = get(drive);
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(fs::status(marks).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1002));

  if (::geteuid() != 0 || !test::can_run_unprivileged()) return;
  // A board user's GET cannot give the marks back to root, their owner: it says so.
  ASSERT_EQ(::chown(drive.work().c_str(), 65534, 65534), 0);
  fs::permissions(marks, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read | fs::perms::others_write);
  fs::permissions(drive.work() / "SPEEDATA.TXT", fs::perms::all);
  append(drive, "CALLS1.LOG", logons(1003, 1003));
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.env = {"QLX_EXIT_STATUS=1"};
  options.unprivileged = true;
  const auto as_board_user = test::run_binary({"GET"}, options);
  EXPECT_EQ(as_board_user.status, 0) << as_board_user.output;
  EXPECT_EQ(as_board_user.errors, "qlx_morv: cannot give " + marks.string() +
                                      " the owner and group it had: Operation not permitted\n");
  EXPECT_EQ(fs::status(marks).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read |
                                                 fs::perms::others_write);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds(1000, 1003));
}

}  // namespace
}  // namespace qlx
