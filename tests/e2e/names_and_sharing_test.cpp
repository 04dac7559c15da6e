// Names beyond ASCII, from a configuration saved by today's editors or by a DOS one, and
// files that another program of the board holds open, as a board on Windows lives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

const std::string kLogon = "12:34:56 Login: Ann at 2400 bps\r\n";

test::BinaryResult run(const ScratchDrive& drive, const std::vector<std::string>& arguments,
                       std::vector<std::string> env = {}) {
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.env = std::move(env);
  options.env.emplace_back("QLX_EXIT_STATUS=1");
  return test::run_binary(arguments, options);
}

// A board whose log slot 1 and bulletin_file are these names, as the configuration's bytes.
void configure(const ScratchDrive& drive, const std::string& log, const std::string& bulletin) {
  std::vector<std::string> lines = test::board_lines();
  lines[3] = bulletin;
  lines[6] = log;
  lines[7] = "-";
  drive.configure(lines);
}

// A log and a bulletin named beyond ASCII, in a configuration in UTF-8 (Notepad's) and, for
// the Windows program, in code page 437 (a DOS editor's): the same files.
TEST(NamesBeyondAscii, AreTheFilesTheConfigurationNames) {
  struct Row {
    const char* saved_by;
    std::string log;  // as the configuration writes them
    std::string bulletin;
    bool windows_only;
  };
  const Row rows[] = {
      {"today's editor, in UTF-8",
       "..\\BOARD\\K\xC3\x9C"
       "CHE.LOG",
       "..\\BOARD\\BULL\xC3\x89", false},
      {"a DOS editor, in code page 437",
       "..\\BOARD\\K\x9A"
       "CHE.LOG",
       "..\\BOARD\\BULL\x90", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.saved_by);
    if (row.windows_only && !test::testing_windows_program()) continue;  // bytes, on POSIX
    const ScratchDrive drive;
    configure(drive, row.log, row.bulletin);
    const fs::path board = fs::path(drive.root()) / "BOARD";
    fs::create_directory(board);
    test::write_file(board /
                         "K\xC3\x9C"
                         "CHE.LOG",
                     kLogon);
    const auto get = run(drive, {"GET"});
    EXPECT_EQ(get.status, 0) << get.output << get.errors;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
    const auto blt = run(drive, {"BLT"});
    EXPECT_EQ(blt.status, 0) << blt.output << blt.errors;
    EXPECT_TRUE(fs::exists(board / "BULL\xC3\x89"));
    EXPECT_TRUE(fs::exists(board / "BULL\xC3\x89.GR"));
  }
}

// QLX_DRIVE may name a folder beyond ASCII; standard error names a file as the system
// names it, in the character set of the console (code page 437 where the Windows program
// writes to a pipe).
TEST(NamesBeyondAscii, TheDriveRootAndStandardError) {
  const test::ScratchDirectory root;
  const fs::path office = root.path() / "B\xC3\x9CRO";
  fs::create_directories(office / "QLX_PROG");
  fs::permissions(office / "QLX_PROG", fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
  std::vector<std::string> lines = test::board_lines();
  lines[6] = "FEHLT-\xC3\x9C.LOG";
  lines[7] = "-";
  test::write_file(office / "QLX_PROG" / "INI_MORV.TXT", test::crlf_lines(lines));
  test::BinaryOptions options;
  options.drive = office.string();
  options.directory = root.path().string();
  options.env = {"QLX_EXIT_STATUS=1"};
  const auto result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.status, 2) << result.output << result.errors;
  const std::string missing =
      test::testing_windows_program() ? "FEHLT-\x9A.LOG" : "FEHLT-\xC3\x9C.LOG";
  const std::string office_shown = test::testing_windows_program() ? "B\x9ARO" : "B\xC3\x9CRO";
  EXPECT_NE(result.errors.find(office_shown), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find(missing + ": No such file or directory\n"), std::string::npos)
      << result.errors;
  EXPECT_TRUE(fs::exists(office / "QLX_PROG" / "SPEEDATA.TXT"));
}

// Names of the system's own namespaces and network names reach standard error as the
// system gives them.
TEST(NamesBeyondAscii, NamesOfTheSystemsNamespacesStayAsTheyAre) {
  if (!test::testing_windows_program()) GTEST_SKIP() << "names of Windows";
  const ScratchDrive drive;
  const std::string missing = "\\\\?\\" + test::drive_as_given(drive.work().string()) + "\\NO.LOG";
  configure(drive, missing, "BULL3");
  const auto get = run(drive, {"GET"});
  EXPECT_EQ(get.status, 2);
  EXPECT_EQ(get.errors, "qlx_morv: cannot read " + missing + ": No such file or directory\n");
  configure(drive, "CON", "BULL3");
  const auto device = run(drive, {"GET"});
  EXPECT_NE(device.errors.find("CON: it is the device CON, not a file"), std::string::npos)
      << device.errors;
  EXPECT_EQ(device.errors.find(":\\CON"), std::string::npos) << device.errors;
}

// Another program of the board, under wine, that holds a file open for as long as the
// object lives: sharing it with nobody, or with readers only.
class HeldFile {
 public:
  HeldFile(const fs::path& file, bool readers_share) {
    const std::string hold = std::getenv("QLX_TEST_HOLD");
    const std::string line = "wine '" + hold + "' '" + test::drive_as_given(file.string()) + "' " +
                             (readers_share ? "read" : "none") + " '" +
                             test::drive_as_given((io_.path() / "ready").string()) + "' '" +
                             test::drive_as_given((io_.path() / "release").string()) +
                             "' > /dev/null 2>&1 &";
    std::system(line.c_str());
    for (int waited = 0; waited < 300 && !fs::exists(io_.path() / "ready"); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(io_.path() / "ready")) << "the holding program did not start";
  }
  ~HeldFile() {
    test::write_file(io_.path() / "release", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  test::ScratchDirectory io_;
};

#define QLX_NEEDS_A_HOLDER()                                                           \
  do {                                                                                 \
    if (!test::testing_windows_program() || std::getenv("QLX_TEST_HOLD") == nullptr) { \
      GTEST_SKIP() << "sharing of Windows, with tests/wine/run.sh's holding program";  \
    }                                                                                  \
  } while (false)

// A log that the board holds without sharing is one that cannot be read, told with its own
// reason; LOGMARKS.DAT so held stops GET without advice to delete it, and one held for
// reading keeps its marks, told as its own.
TEST(Sharing, FilesThatAnotherProgramHoldsAreToldAsSuch) {
  QLX_NEEDS_A_HOLDER();
  const ScratchDrive drive;
  configure(drive, "CALLS1.LOG", "BULL3");
  drive.put("CALLS1.LOG", kLogon);
  {
    const HeldFile held(drive.work() / "CALLS1.LOG", false);
    const auto get = run(drive, {"GET"}, {"QLX_LOG_MARKS=1"});
    EXPECT_EQ(get.status, 2) << get.output;
    EXPECT_NE(get.errors.find("CALLS1.LOG: in use by another program\n"), std::string::npos)
        << get.errors;
  }
  ASSERT_EQ(run(drive, {"GET"}).status, 0);
  ASSERT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
  drive.put("CALLS1.LOG", kLogon + "12:40:00 Login: Bo at 9600 bps\r\n");
  {
    const HeldFile held(drive.work() / "LOGMARKS.DAT", false);
    const auto get = run(drive, {"GET"});
    EXPECT_EQ(get.status, 1);
    EXPECT_TRUE(get.output.ends_with(test::console_lines(
        {test::kVersionLine,
         " I cannot read LOGMARKS.DAT in \\QLX_PROG, which says how far GET took the logs.",
         " Another program has it open. Nothing has been changed; run GET again later."})))
        << get.output;
    EXPECT_NE(get.errors.find("LOGMARKS.DAT: in use by another program\n"), std::string::npos)
        << get.errors;
  }
  {
    const HeldFile held(drive.work() / "LOGMARKS.DAT", true);
    const auto get = run(drive, {"GET"});
    EXPECT_EQ(get.status, 2);
    EXPECT_TRUE(get.output.ends_with(test::console_lines(
        {" LOGMARKS.DAT could not be written, so SPEEDATA.TXT is left as it was.",
         test::kTakenAgain})))
        << get.output;
  }
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
  EXPECT_EQ(run(drive, {"GET"}).status, 0);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n9600\r\n");
}

}  // namespace
}  // namespace qlx
