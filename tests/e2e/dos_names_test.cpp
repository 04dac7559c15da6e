// Boards moved from DOS or Windows: INI_MORV.TXT names the logs and the bulletin the DOS
// way, and the files exist in other letter case. Run as the nightly job runs on POSIX.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::board_lines;
using test::ScratchDrive;

constexpr const char* kWindowsResolves =
    "Windows resolves drive letters and letter case itself, with drives of its own";

// Writes a file under the drive root, with the directories it needs.
void put_under(const ScratchDrive& drive, const std::string& path, const std::string& bytes) {
  const fs::path file = fs::path(drive.root()) / path;
  fs::create_directories(file.parent_path());
  test::write_file(file, bytes);
}

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string logon(const std::string& speed) {
  return "12:34:56 Login: Ann Lee " + speed + "\r\n";
}

TEST(DosNames, GetFindsTheLogsOfADosConfiguration) {
  QLX_POSIX_PROGRAM_ONLY(kWindowsResolves);
  struct Row {
    const char* name;
    std::string log;                                         // the name in the log slot
    std::vector<std::pair<std::string, std::string>> files;  // under the drive root
    std::string speeds;                                      // SPEEDATA.TXT afterwards
  };
  const Row rows[] = {
      {"drive_letter_and_other_letter_case",
       "C:\\BBS\\LOGS\\CALLS1.LOG",
       {{"bbs/Logs/calls1.log", logon("2400")}},
       "2400\r\n"},
      {"root_without_drive_letter",
       "\\BBS\\LOGS\\CALLS2.LOG",
       {{"BBS/logs/Calls2.Log", logon("9600")}},
       "9600\r\n"},
      {"drive_letter_and_slashes",
       "c:/bbs/calls1.log",
       {{"BBS/CALLS1.LOG", logon("300")}},
       "300\r\n"},
      {"relative_to_the_work_directory",
       "..\\BOARD\\NODE2.LOG",
       {{"board/node2.log", logon("14400")}},
       "14400\r\n"},
      {"a_name_without_backslash_in_other_letter_case",
       "logs/CALLS1.LOG",
       {{"QLX_PROG/LOGS/calls1.log", logon("2400")}},
       "2400\r\n"},
      {"a_name_that_exists_as_written_is_used_so",
       "LOGS\\CALLS1.LOG",
       {{"QLX_PROG/LOGS\\CALLS1.LOG", logon("300")}, {"QLX_PROG/logs/calls1.log", logon("2400")}},
       "300\r\n"},
      // Under DOS ".." at the root stays at the root: a name that starts at the root never
      // leaves the drive.
      {"dots_above_the_root_stay_at_the_root",
       "C:\\..\\..\\..\\BBS\\.\\CALLS1.LOG",
       {{"BBS/CALLS1.LOG", logon("2400")}},
       "2400\r\n"},
      {"dots_above_the_root_without_drive_letter",
       "\\..\\BBS\\..\\..\\BBS\\CALLS2.LOG",
       {{"bbs/calls2.log", logon("9600")}},
       "9600\r\n"},
      {"two_matches_in_other_letter_case_are_none",
       "Calls1.Log",
       {{"QLX_PROG/CALLS1.LOG", logon("300")}, {"QLX_PROG/calls1.log", logon("2400")}},
       ""},
  };
  for (const Row& row : rows) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    for (std::size_t slot = 6; slot < 15; ++slot) lines[slot] = "-";
    lines[6] = row.log;
    drive.configure(lines);
    for (const auto& [path, bytes] : row.files) put_under(drive, path, bytes);
    const auto result = drive.run({"GET"});
    // The console names the log as configured.
    EXPECT_NE(result.output.find(
                  " Scanning for possible login-data in file: " + upper_case(row.log) + "\n"),
              std::string::npos)
        << row.name << "\n"
        << result.output;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), row.speeds) << row.name;
  }
}

// Both bulletins go where DOS put them: a new one under its name as written, one that
// exists in other letter case into that file.
TEST(DosNames, BltWritesTheBulletinsOfADosConfiguration) {
  QLX_POSIX_PROGRAM_ONLY(kWindowsResolves);
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[3] = "C:\\BOARD\\BULL3";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  put_under(drive, "board/bull3.gr", "the colour bulletin of an earlier run");
  const auto result = drive.run({"BLT"});
  EXPECT_NE(result.output.find(test::kBulletinReady), std::string::npos) << result.output;
  const fs::path board = fs::path(drive.root()) / "board";
  EXPECT_EQ(names_in(board), (std::set<std::string>{"BULL3", "bull3.gr"}));
  EXPECT_TRUE(test::read_file(board / "BULL3").starts_with(" \xDB\xDF"));
  EXPECT_TRUE(test::read_file(board / "bull3.gr").starts_with("\x1b[2J"));
  EXPECT_EQ(names_in(drive.work()), (std::set<std::string>{"INI_MORV.TXT", "SPEEDATA.TXT"}));
}

// A directory that is missing fails the bulletins, which the console names as configured;
// no file with a backslash in its name takes their place.
TEST(DosNames, BulletinsInAMissingDirectoryAreNamedAsConfigured) {
  QLX_POSIX_PROGRAM_ONLY(kWindowsResolves);
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[3] = "C:\\NO_DIR\\BULL3";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  const auto result = drive.run({"BLT"});
  EXPECT_NE(result.output.find(test::bulletin_not_written("C:\\NO_DIR\\BULL3")), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(test::bulletin_not_written("C:\\NO_DIR\\BULL3.GR")),
            std::string::npos);
  EXPECT_EQ(names_in(drive.root()), (std::set<std::string>{"QLX_PROG"}));
  EXPECT_EQ(names_in(drive.work()), (std::set<std::string>{"INI_MORV.TXT", "SPEEDATA.TXT"}));
}

}  // namespace
}  // namespace qlx
