// A board's work directory that other users can write, and names the sysop configures:
// nothing the program makes for itself is written through a link, no bulletin takes the
// place of a log, of a file of the program's own or of a device, no run waits on a device,
// and callers never see half a bulletin.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

const std::string kLogons =
    "12:34:56 Login: Ann at 2400 bps\r\n12:40:00 Login: Bo at 14400 bps\r\n";
const std::string kPrivate = "the board user's own file\r\n";

test::BinaryOptions options_of(const ScratchDrive& drive, std::vector<std::string> env = {}) {
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.env = std::move(env);
  options.env.emplace_back("QLX_EXIT_STATUS=1");
  return options;
}

// A link named like a file the program makes for itself, left in the work directory by
// another user and leading to a file of the board user's: the program makes its file anew,
// and the file the link leads to is not touched.
TEST(SharedDirectory, TheProgramsOwnFilesAreNeverWrittenThroughALink) {
  QLX_POSIX_PROGRAM_ONLY("links of POSIX systems");
  struct Row {
    const char* planted;
    bool marks;
  };
  const Row rows[] = {
      {"TMPSPEED.DAT", false}, {"TMPSPEED.DAT", true}, {"TMPSPEED.MOV", false},
      {"TMPSPEED.MOV", true},  {"LOGMARKS.NEW", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.planted) + (row.marks ? " with log marks" : ""));
    const ScratchDrive drive;
    std::vector<std::string> lines = test::board_lines();
    lines[7] = "-";
    drive.configure(lines);
    drive.put("CALLS1.LOG", kLogons);
    const fs::path own = fs::path(drive.root()) / "PRIVATE.TXT";
    test::write_file(own, kPrivate);
    fs::create_symlink(own, drive.work() / row.planted);
    std::vector<std::string> env;
    if (row.marks) env.emplace_back("QLX_LOG_MARKS=1");
    const auto result = test::run_binary({"GET"}, options_of(drive, env));
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_EQ(test::read_file(own), kPrivate);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n14400\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.work() / row.planted)));
    if (row.marks) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive.work() / "LOGMARKS.DAT")));
    }
  }
}

// Start-up makes the work directory so that only its owner may write it, whatever the umask
// allows; one that others can write is told at every run, and the run goes on.
TEST(SharedDirectory, AWorkDirectoryThatOthersCanWriteIsTold) {
  QLX_POSIX_PROGRAM_ONLY("modes of POSIX directories");
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  options.directory = root.path().string();
  options.wrapper = {"sh", "-c", "umask 000; exec \"$0\" \"$@\""};
  test::run_binary({}, options);
  ASSERT_TRUE(fs::is_directory(root.path() / "QLX_PROG"));
  EXPECT_EQ(fs::status(root.path() / "QLX_PROG").permissions() &
                (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);

  const ScratchDrive drive;
  drive.configure(test::board_lines());
  fs::permissions(drive.work(), fs::perms::all);
  const auto result = test::run_binary({"RST"}, [&] {
    test::BinaryOptions shared = options_of(drive);
    shared.input = "no\n";
    return shared;
  }());
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.ends_with(test::console_lines({"", test::kResetAborted})))
      << result.output;
  EXPECT_EQ(result.errors, "qlx_morv: warning: " + drive.work().string() +
                               " can be written by other users (mode 0777); chmod go-w " +
                               drive.work().string() + " keeps them out\n");
}

// A line as the console of 80 columns shows it: what goes beyond column 80 on a line of its
// own.
std::string wrapped(const std::string& line) {
  std::string shown;
  for (std::size_t start = 0; start < line.size(); start += 80) {
    if (start > 0) shown += "\n";
    shown += line.substr(start, 80);
  }
  return shown;
}

// The lines of a bulletin that is refused.
void expect_refused(const test::BinaryResult& result, const std::string& shown,
                    const std::string& what, const std::string& kept) {
  const std::string given = " The bulletin_file item of INI_MORV.TXT (item 4) gives the bulletin " +
                            shown + ", which is " + what + ".";
  const std::string written =
      " No bulletin has been written" +
      (kept.empty() ? std::string(".") : ", and " + kept + " has been kept as it was.");
  EXPECT_TRUE(result.output.ends_with(test::console_lines(
      {"", wrapped(given), wrapped(written), " Your new bulletin is not ready for use. "})))
      << result.output;
  EXPECT_EQ(result.status, 2);
}

// A bulletin name that stands for a log of an active slot, or leads to a file of the
// program's own that is not there yet, is refused: neither bulletin is written.
TEST(SharedDirectory, ABulletinNeverTakesThePlaceOfALogOrOfTheSpeedData) {
  struct Row {
    const char* name;
    int line;          // the configuration line changed
    std::string item;  // to this
    std::string bulletin;
    std::string what;  // what the console says it is
    std::string kept;
    std::string refused_file;  // as standard error names it, in the work directory
    std::string told;
  };
  const Row rows[] = {
      {"the plain bulletin is a log", 3, "CALLS1.LOG", "CALLS1.LOG", "the log of log_file slot 1",
       "the log", "CALLS1.LOG", "the log of log_file slot 1, "},
      {"the colour bulletin is a log", 7, "BULL3.GR", "BULL3.GR", "the log of log_file slot 2",
       "the log", "BULL3.GR", "the log of log_file slot 2, "},
      {"a log spelt the DOS way", 3, ".\\calls2.log", ".\\calls2.log", "the log of log_file slot 2",
       "the log", "CALLS2.LOG", "the log of log_file slot 2, "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScratchDrive drive;
    std::vector<std::string> lines = test::board_lines();
    lines[static_cast<std::size_t>(row.line)] = row.item;
    drive.configure(lines);
    drive.put("CALLS1.LOG", kLogons);
    drive.put("CALLS2.LOG", kLogons);
    drive.put("BULL3.GR", kLogons);
    const auto result = test::run_binary({"BLT"}, options_of(drive));
    expect_refused(result, row.bulletin, row.what, row.kept);
    EXPECT_NE(result.errors.find(": it is " + row.told), std::string::npos) << result.errors;
    for (const char* log : {"CALLS1.LOG", "CALLS2.LOG", "BULL3.GR"}) {
      EXPECT_EQ(drive.get(log), kLogons) << log;
    }
  }
}

// After RST, SPEEDATA.TXT is not there: a link to it as bulletin_file must not make the
// bulletin the speed data that the next GET appends to.
TEST(SharedDirectory, ALinkToTheSpeedDataThatIsNotThereIsRefused) {
  QLX_POSIX_PROGRAM_ONLY("links of POSIX systems");
  const ScratchDrive drive;
  std::vector<std::string> lines = test::board_lines();
  lines[3] = "../BOARD/BULL4";
  lines[7] = "-";
  drive.configure(lines);
  drive.put("CALLS1.LOG", kLogons);
  fs::create_directory(fs::path(drive.root()) / "BOARD");
  fs::create_symlink(drive.work() / "SPEEDATA.TXT", fs::path(drive.root()) / "BOARD" / "BULL4");
  const auto result = test::run_binary({"BLT"}, options_of(drive));
  expect_refused(result, "../BOARD/BULL4", "the file SPEEDATA.TXT in \\QLX_PROG", "SPEEDATA.TXT");
  EXPECT_EQ(result.errors, "qlx_morv: refused to write the bulletin " + drive.work().string() +
                               "/SPEEDATA.TXT: it is the program's own " + drive.work().string() +
                               "/SPEEDATA.TXT\n");
  EXPECT_FALSE(drive.has("SPEEDATA.TXT"));
  ASSERT_EQ(test::run_binary({"GET"}, options_of(drive)).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n14400\r\n");
}

// A log slot or a bulletin that is a device is no file: GET shows the log's header and no
// mark, and waits on nothing while it holds the lock; BLT writes no bulletin.
TEST(SharedDirectory, LogsAndBulletinsAreFilesNotDevices) {
  const ScratchDrive drive;
  std::vector<std::string> lines = test::board_lines();
  const bool windows = test::testing_windows_program();
  if (windows) {
    lines[6] = "COM1";
  } else {
    lines[6] = "MODEM.LOG";
    ASSERT_EQ(::mkfifo((drive.work() / "MODEM.LOG").c_str(), 0600), 0);
  }
  drive.configure(lines);
  drive.put("CALLS2.LOG", kLogons);
  test::BinaryOptions options = options_of(drive);
  if (!windows) options.wrapper = {"timeout", "20"};  // a run that waits would never end
  const auto get = test::run_binary({"GET"}, options);
  EXPECT_EQ(get.status, 2) << get.output;
  EXPECT_NE(get.output.find(" Scanning for possible login-data in file: " + lines[6] +
                            "\n s=speed detected and l=local detected\n\n\n\n"),
            std::string::npos)
      << get.output;
  EXPECT_NE(get.errors.find(windows ? ": it is the device COM1, not a file\n"
                                    : "/MODEM.LOG: it is a FIFO, not a file\n"),
            std::string::npos)
      << get.errors;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n14400\r\n");

  const std::vector<std::pair<std::string, std::string>> devices =
      windows
          ? std::vector<std::pair<std::string, std::string>>{{"NUL", "the device NUL"},
                                                             {"AUX", "the device AUX"},
                                                             {"C:\\BOARD\\COM1.TXT",
                                                              "the device COM1"}}
          : std::vector<std::pair<std::string, std::string>>{{"/dev/null", "a character device"}};
  for (const auto& [bulletin, what] : devices) {
    SCOPED_TRACE(bulletin);
    lines[3] = bulletin;
    drive.configure(lines);
    const auto blt = test::run_binary({"BLT"}, options_of(drive));
    expect_refused(blt, bulletin, what + ", not a file", "");
    EXPECT_NE(blt.errors.find(": it is " + what + ", not a file\n"), std::string::npos)
        << blt.errors;
  }
}

// Each bulletin is written whole under a name of its own, and takes the place of the old
// one in one step: a caller who has the old bulletin open reads it whole, a BLT killed before
// the step leaves the old bulletins, and a bulletin the sysop made a link has the file it
// leads to replaced, in its mode.
TEST(SharedDirectory, CallersNeverSeeHalfABulletin) {
  QLX_POSIX_PROGRAM_ONLY("links and modes of POSIX files, and strace");
  QLX_NEEDS_TOOL("strace");
  const ScratchDrive drive;
  std::vector<std::string> lines = test::board_lines();
  lines[3] = "../BOARD/BULL3";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n14400\r\n");
  const fs::path board = fs::path(drive.root()) / "BOARD";
  fs::create_directory(board);
  const std::string old_plain = "the old plain bulletin\r\n";
  const std::string old_colour = "the old colour bulletin\r\n";
  test::write_file(board / "BULL3", old_plain);
  // The sysop's link, to a bulletin callers may read but not write.
  test::write_file(board / "REAL3.GR", old_colour);
  fs::create_symlink("REAL3.GR", board / "BULL3.GR");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(board / "REAL3.GR", mode);

  test::BinaryOptions killed = options_of(drive);
  killed.wrapper = {"strace",    "-f", "-o",
                    "/dev/null", "-e", "inject=rename,renameat,renameat2:signal=KILL"};
  test::run_binary({"BLT"}, killed);
  EXPECT_EQ(test::read_file(board / "BULL3"), old_plain);
  EXPECT_EQ(test::read_file(board / "REAL3.GR"), old_colour);

  std::ifstream caller(board / "BULL3", std::ios::binary);
  const auto result = test::run_binary({"BLT"}, options_of(drive));
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(caller), {}), old_plain);
  EXPECT_NE(test::read_file(board / "BULL3").find("There is 2 logons"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(board / "BULL3.GR"));
  EXPECT_NE(test::read_file(board / "REAL3.GR").find("There is 2 logons"), std::string::npos);
  EXPECT_EQ(fs::status(board / "REAL3.GR").permissions(), mode);
  // The killed run's bulletins were made anew, and none is left beside the bulletins.
  EXPECT_EQ(std::distance(fs::directory_iterator(board), {}), 3);
}

// The same configuration gives the same files on every system: a name from the root of the
// drive starts at QLX_DRIVE, and dots and blanks at the end of a bulletin name are dropped
// from both bulletins, as Windows drops them.
TEST(SharedDirectory, BulletinNamesGiveTheSameFilesOnEverySystem) {
  struct Row {
    std::string bulletin_file;
    std::string plain;  // in BOARD at the drive root
  };
  const Row rows[] = {
      {"\\BOARD\\BULL3", "BULL3"},
      {"C:\\BOARD\\BULLT.", "BULLT"},
      {"\"C:\\BOARD\\BULLB \"", "BULLB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bulletin_file);
    const ScratchDrive drive;
    std::vector<std::string> lines = test::board_lines();
    lines[3] = row.bulletin_file;
    drive.configure(lines);
    drive.put("SPEEDATA.TXT", "2400\r\n");
    const fs::path board = fs::path(drive.root()) / "BOARD";
    fs::create_directory(board);
    const auto result = test::run_binary({"BLT"}, options_of(drive));
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(board)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{row.plain, row.plain + ".GR"}));
  }
}

// On Windows, SPEEDATA.TXT reached through another drive letter (a SUBST, a mapped drive)
// is the same file, as the system's file index tells.
TEST(SharedDirectory, TheSpeedDataThroughAnotherDriveIsRefused) {
  if (!test::testing_windows_program()) GTEST_SKIP() << "drive letters are Windows' own";
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "no WINEPREFIX to map a drive in";
  const ScratchDrive drive;
  std::vector<std::string> lines = test::board_lines();
  lines[3] = "Q:SPEEDATA.TXT";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  const fs::path mapped = fs::path(prefix) / "dosdevices" / "q:";
  fs::remove(mapped);
  fs::create_symlink(drive.work(), mapped);
  const auto result = test::run_binary({"BLT"}, options_of(drive));
  fs::remove(mapped);
  expect_refused(result, "Q:SPEEDATA.TXT", "the file SPEEDATA.TXT in \\QLX_PROG", "SPEEDATA.TXT");
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
}

}  // namespace
}  // namespace qlx
