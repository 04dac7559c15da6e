// Real faults of the file system, met by the built program: files and directories that
// cannot be written, a log that is a directory. Nothing is lost and no failure is reported
// as success.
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
using test::board_lines;
using test::console_lines;
using test::ScratchDrive;

// Runs the program on `drive` as an ordinary user.
test::BinaryResult run_as_user(const ScratchDrive& drive, const std::vector<std::string>& args,
                               const std::string& input = "") {
  // QLX_EXIT_STATUS is not set here, and the tests below expect status 0 even from runs that could
  // not do their work.
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.input = input;
  options.unprivileged = true;
  return test::run_binary(args, options);
}

void writable(const fs::path& path) {
  fs::permissions(path, fs::perms::all, fs::perm_options::replace);
}

// No write bit for anyone: the program cannot write it also when it runs as the owner, as it
// does when the tests run as an ordinary user.
void read_only(const fs::path& path) {
  // A directory keeps its search bits (0555 against 0444 for a file). Without them the program
  // could not reach the files inside, and the tests would meet a read fault instead of a write
  // fault.
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms search = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(path, fs::is_directory(path) ? read | search : read, fs::perm_options::replace);
}

// Gives each test a configured board with one logon in each of two logs. The files are made by the
// user who runs the tests, but the program may run as another, so everything is opened to all
// users first; a test then takes write permission away from just the one path it is about.
class RealFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    QLX_POSIX_PROGRAM_ONLY("it runs the program as an ordinary user with POSIX permissions");
    if (!test::can_run_unprivileged()) {
      GTEST_SKIP() << "no way to run as an ordinary user: setpriv is missing, or the user nobody "
                      "cannot reach the program (a build folder under /root, say)";
    }
    drive.configure(board_lines());
    drive.put("CALLS1.LOG", "12:34:56 Login: Ann at 14400 bps\r\n");
    drive.put("CALLS2.LOG", "13:00:00 Login: Sysop (local)\r\n");
    // Comes last because it changes only files that already exist.
    writable_all();
  }

  // An ordinary user can remove the scratch drive only once it is writable again.
  void TearDown() override {
    // TearDown also runs after a SetUp that skipped; the check keeps directory_iterator from
    // throwing if there is no work directory.
    if (fs::exists(drive.work())) writable_all();
  }

  // Goes one level deep: the work directory and its direct entries, not what lies in
  // subdirectories.
  void writable_all() const {
    writable(drive.work());
    for (const auto& entry : fs::directory_iterator(drive.work())) writable(entry.path());
  }

  ScratchDrive drive;
};

// Follows the speeds over two runs: the first cannot add them and keeps them in TMPSPEED.DAT, the
// second adds the kept ones and then its own.
TEST_F(RealFaults, SpeedDataThatCannotBeWrittenKeepsTheSpeedsForTheNextRun) {
  drive.put("SPEEDATA.TXT", "2400\r\n");
  // Only the file is closed to writing. The directory stays writable, so TMPSPEED.DAT can still be
  // made.
  read_only(drive.work() / "SPEEDATA.TXT");
  const auto first = run_as_user(drive, {"GET"});
  EXPECT_TRUE(first.output.ends_with(console_lines({test::kLeftAsItWas, test::kKeptForNextRun})))
      << first.output;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "14400\r\nlocal\r\n");

  writable(drive.work() / "SPEEDATA.TXT");
  const auto second = run_as_user(drive, {"GET"});
  EXPECT_TRUE(second.output.ends_with(console_lines({test::kAllAdded}))) << second.output;
  // The pair stands twice because GET without log marks reads the logs from their start again:
  // 14400 and local kept from the first run, then the same two from the second scan.
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n14400\r\nlocal\r\n14400\r\nlocal\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  EXPECT_EQ(second.status, 0);
}

TEST_F(RealFaults, AWorkDirectoryThatCannotBeWrittenStopsGetBeforeAnyScan) {
  drive.put("SPEEDATA.TXT", "2400\r\n");
  // The configuration in this directory can still be read, yet GET must stop with the
  // configuration screen, before it scans logons it would have nowhere to put.
  read_only(drive.work());
  const auto result = run_as_user(drive, {"GET"});
  EXPECT_TRUE(result.output.ends_with(test::kConfigurationStopLines)) << result.output;
  EXPECT_EQ(result.output.find("Scanning for possible"), std::string::npos);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  EXPECT_EQ(result.status, 0);
}

TEST_F(RealFaults, BulletinsThatCannotBeWrittenAreNamedAndNotCalledReady) {
  drive.put("SPEEDATA.TXT", "14400\r\n");
  read_only(drive.work());
  const auto result = run_as_user(drive, {"BLT"});
  EXPECT_NE(result.output.find(test::bulletin_not_written("BULL3")), std::string::npos)
      << result.output;
  // Both bulletins must be named: a failure on BULL3 does not end the run before BULL3.GR is
  // tried.
  EXPECT_NE(result.output.find(test::bulletin_not_written("BULL3.GR")), std::string::npos);
  EXPECT_EQ(result.output.find(test::kBulletinReady), std::string::npos);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "14400\r\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(RealFaults, SpeedDataInADirectoryThatCannotBeWrittenIsNotDeletedByReset) {
  drive.put("SPEEDATA.TXT", "14400\r\n");
  // On POSIX, deleting a file needs write permission on its directory, not on the file.
  // SPEEDATA.TXT itself may still be writable, but the confirmed reset must fail and say the data
  // was kept.
  read_only(drive.work());
  const auto result = run_as_user(drive, {"RST"}, "YES\n");
  EXPECT_TRUE(result.output.ends_with(console_lines({"", test::kResetKept}))) << result.output;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "14400\r\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(RealFaults, ACheckInADirectoryThatCannotBeWrittenKeepsTheCopy) {
  // CHK works on the current directory, so this test uses one of its own and leaves the fixture's
  // drive alone.
  const test::ScratchDirectory here;
  test::write_file(here.path() / "INI_MORV.TXT", test::crlf_lines(board_lines()));
  test::write_file(here.path() / "SPEEDATA.CHK", "14400\r\n57600\r\n");
  read_only(here.path());
  struct Row {
    std::string answer;
    std::string end;
  };
  // The answer decides which write fails first, hence the two endings; in both cases SPEEDATA.CHK
  // must keep its bytes and no SPEEDATA.ERR may appear.
  const Row rows[] = {
      {"y\n", console_lines({test::kNumbersNotWritten, test::kCopyLeftAsItWas, test::kHalted})},
      {"n\n", console_lines({test::kInternalError})},
  };
  for (const Row& row : rows) {
    test::BinaryOptions options;
    options.directory = here.path().string();
    options.input = row.answer;
    options.unprivileged = true;
    const auto result = test::run_binary({"CHK"}, options);
    EXPECT_TRUE(result.output.ends_with(row.end)) << result.output;
    EXPECT_EQ(test::read_file(here.path() / "SPEEDATA.CHK"), "14400\r\n57600\r\n");
    EXPECT_FALSE(fs::exists(here.path() / "SPEEDATA.ERR"));
    EXPECT_EQ(result.status, 0);
  }
  // TearDown reopens only the fixture's drive, so this directory must be made writable here,
  // before its destructor removes it. The checks above are EXPECTs, which do not return early and
  // skip this line.
  writable(here.path());
}

// A plain TEST, since this fault needs no permissions and so no ordinary user.
TEST(RealFault, ALogThatIsADirectoryIsScannedAsALogThatCannotBeOpened) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  // On POSIX a directory can be opened for reading and only the read itself fails, so a successful
  // open does not prove that there is a log.
  fs::create_directories(drive.work() / "CALLS1.LOG" / "inside");
  drive.put("CALLS2.LOG", "13:00:00 Login: Sysop (local)\r\n");
  const auto result = drive.run({"GET"});
  // The header of CALLS1.LOG is followed by blank lines and the next header, with no speed or
  // local mark between them, and the scan goes on to the second log.
  EXPECT_NE(result.output.find(" Scanning for possible login-data in file: CALLS1.LOG\n"
                               " s=speed detected and l=local detected\n\n\n\n"
                               " Scanning for possible login-data in file: CALLS2.LOG\n"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(result.output.ends_with(console_lines({test::kAllAdded})));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "local\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace qlx
