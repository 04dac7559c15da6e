// A sysop's first day: the example board counted in full, a configuration from today's
// editors, asking the program what it is, exit statuses for jobs, a drive root that is not
// there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::board_lines;
using test::ScratchDrive;

const std::string kReady = " Your new bulletin is now ready for use..... ";

test::BinaryResult run_on(const ScratchDrive& drive, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& env = {}) {
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.env = env;
  return test::run_binary(arguments, options);
}

// The example board as its nightly job runs it: all twenty logons of its logs are counted,
// the one at 00:15:40 included.
TEST(FirstDay, TheExampleBoardCountsEveryLogon) {
  const ScratchDrive drive;
  fs::create_directories(fs::path(drive.root()) / "BOARD");
  for (const auto& entry : fs::directory_iterator(QLX_EXAMPLE_BOARD)) {
    const std::string name = entry.path().filename().string();
    const fs::path to =
        name == "INI_MORV.TXT" ? drive.work() / name : fs::path(drive.root()) / "BOARD" / name;
    fs::copy_file(entry.path(), to);
  }
  run_on(drive, {"GET"});
  const test::BinaryResult blt = run_on(drive, {"BLT"});
  EXPECT_NE(blt.output.find(kReady), std::string::npos) << blt.output;
  const std::string bulletin = test::read_file(fs::path(drive.root()) / "BOARD" / "BULL3");
  EXPECT_NE(bulletin.find("There is 20 logons on Night Harbour, Kiel"), std::string::npos);
}

// A configuration saved by today's editors: a byte-order mark before a quoted first item,
// UTF-8 text. The bulletin gets its own name and the texts in code page 437.
TEST(FirstDay, AConfigurationFromTodaysEditors) {
  QLX_NEEDS_TOOL("faketime");
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[0] = "\"Dec. 1st, 2026\"";
  lines[1] = "Caf\xC3\xA9 Nord";
  drive.put("INI_MORV.TXT", "\xEF\xBB\xBF" + test::crlf_lines(lines));
  drive.put("SPEEDATA.TXT", "2400\r\n");
  const test::BinaryResult result = run_on(drive, {"BLT"});
  EXPECT_NE(result.output.find(kReady), std::string::npos) << result.output;
  EXPECT_NE(drive.get("BULL3").find(" Speeds at Caf\x82 Nord since: Dec. 1st, 2026"),
            std::string::npos);
  EXPECT_NE(drive.get("BULL3.GR").find("Caf\x82 Nord"), std::string::npos);
}

TEST(FirstDay, HelpAndVersionWithoutAConfiguration) {
  struct Row {
    const char* argument;
    std::string shown;
  };
  const Row rows[] = {{"--help", "Syntax: QLX_MORV <parameter>"},
                      {"-h", "Syntax: QLX_MORV <parameter>"},
                      {"--help", "QLX_LOG_MARKS=1"},
                      {"--help", "man qlx_morv"},
                      {"--help", "qlx_morv --config"},
                      {"--version", "QLX_MORV 2.10\nLicence: MIT"},
                      {"-V", "QLX_MORV 2.10\n"}};
  for (const Row& row : rows) {
    const test::ScratchDirectory root;
    test::BinaryOptions options;
    options.drive = root.path().string();
    const test::BinaryResult result = test::run_binary({row.argument}, options);
    EXPECT_NE(result.output.find(row.shown), std::string::npos) << row.argument;
    EXPECT_EQ(result.output.find("not found"), std::string::npos) << row.argument;
    EXPECT_FALSE(fs::exists(root.path() / "QLX_PROG")) << row.argument;
  }
  // Any other command line is taken as before: here, without a configuration, the stop.
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = root.path().string();
  EXPECT_NE(test::run_binary({"--Help"}, options).output.find("INI_MORV.TXT"), std::string::npos);
}

// With QLX_EXIT_STATUS set, a job can tell how a run went: 1 when it stopped, 2 when it
// finished but said that something failed, 0 otherwise. Without it every run ends with 0.
TEST(FirstDay, ExitStatusForJobs) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    void (*prepare)(const ScratchDrive& drive);
    int status;
  };
  const Row rows[] = {
      {"get", {"GET"}, [](const ScratchDrive&) {}, 0},
      // A log that cannot be read is a failure, told on standard error.
      {"log_missing",
       {"GET"},
       [](const ScratchDrive& d) { fs::remove(d.work() / "CALLS2.LOG"); },
       2},
      {"no_configuration",
       {"GET"},
       [](const ScratchDrive& d) { fs::remove(d.work() / "INI_MORV.TXT"); },
       1},
      {"speeds_left_in_the_temporary_file",
       {"GET"},
       [](const ScratchDrive& d) { fs::create_directory(d.work() / "SPEEDATA.TXT"); },
       2},
      {"bulletin_not_ready",
       {"BLT"},
       [](const ScratchDrive& d) { fs::create_directory(d.work() / "BULL3.GR"); },
       2},
      {"bulletin_ready", {"BLT"}, [](const ScratchDrive&) {}, 0},
      {"syntax_screen", {"HELP"}, [](const ScratchDrive&) {}, 0},
  };
  for (const Row& row : rows) {
    // Empty, blanks and zeros in any spelling leave the statuses off; anything else is on.
    for (const char* setting :
         {"", "QLX_EXIT_STATUS=1", "QLX_EXIT_STATUS=0", "QLX_EXIT_STATUS=", "QLX_EXIT_STATUS= 0",
          "QLX_EXIT_STATUS=00", "QLX_EXIT_STATUS=yes"}) {
      const ScratchDrive drive;
      drive.configure(board_lines());
      drive.put("CALLS1.LOG", "12:34:56 Login: Ann at 2400 bps\r\n");
      drive.put("CALLS2.LOG", "12:40:00 Login: Bo at 9600 bps\r\n");
      row.prepare(drive);
      std::vector<std::string> env;
      if (*setting != '\0') env.emplace_back(setting);
      const std::string on = setting;
      const int wanted = on == "QLX_EXIT_STATUS=1" || on == "QLX_EXIT_STATUS=yes" ? row.status : 0;
      EXPECT_EQ(run_on(drive, row.arguments, env).status, wanted) << row.name << " " << setting;
    }
  }
}

TEST(FirstDay, ADriveRootThatIsNotThereIsNamed) {
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / "file", "");
  const struct {
    std::string drive;
    std::string said;
    std::string reason;
  } rows[] = {
      {"/no/such/dir", ", which does not exist; make it first.", "No such file or directory"},
      {(dir.path() / "file").string(), ", which is not a directory.", "Not a directory"},
  };
  // The console goes on in a new line after column 80, which a long scratch path reaches.
  const auto on_the_console = [](std::string line) {
    for (std::size_t at = 80; at < line.size(); at += 81) line.insert(at, "\n");
    return line + "\n";
  };
  for (const auto& row : rows) {
    test::BinaryOptions options;
    options.drive = test::drive_as_given(row.drive);
    options.env = {"QLX_EXIT_STATUS=1"};
    const test::BinaryResult result = test::run_binary({"GET"}, options);
    EXPECT_EQ(result.output, on_the_console(" QLX_DRIVE names " + options.drive + row.said));
    EXPECT_EQ(result.errors, "qlx_morv: " + options.drive + ": " + row.reason + "\n");
    EXPECT_EQ(result.status, 1);
  }
}

// A work directory that cannot be made is named with the reason, not only the missing
// configuration the screen speaks of.
TEST(FirstDay, AWorkDirectoryThatCannotBeMadeIsNamed) {
  QLX_POSIX_PROGRAM_ONLY("permissions of an ordinary user (setpriv)");
  if (!test::can_run_unprivileged()) GTEST_SKIP() << "no ordinary user can run the program here";
  const test::ScratchDirectory dir;
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
  test::BinaryOptions options;
  options.drive = dir.path().string();
  options.unprivileged = true;
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }
  const test::BinaryResult result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.output, test::kConfigurationStopLines);
  EXPECT_EQ(result.errors,
            "qlx_morv: " + (dir.path() / "QLX_PROG").string() + ": Permission denied\n");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A QLX_DRIVE relative to the directory the program is started in names the same drive
// after the work directory is entered.
TEST(FirstDay, ARelativeDriveRootIsTheSameOnceTheWorkDirectoryIsEntered) {
  QLX_POSIX_PROGRAM_ONLY("Windows resolves a drive letter itself, on a drive of its own");
  const test::ScratchDirectory dir;
  const fs::path drive = dir.path() / "bbs";
  fs::create_directories(drive / "QLX_PROG");
  fs::create_directories(drive / "BOARD");
  std::vector<std::string> lines = board_lines();
  lines[6] = "C:\\BOARD\\CALLS1.LOG";
  lines[7] = "-";
  test::write_file(drive / "QLX_PROG" / "INI_MORV.TXT", test::crlf_lines(lines));
  test::write_file(drive / "BOARD" / "CALLS1.LOG", "12:34:56 Login: Ann at 2400 bps\r\n");
  test::BinaryOptions options;
  options.directory = dir.path().string();
  options.drive = "bbs";
  options.env = {"QLX_EXIT_STATUS=1"};
  const test::BinaryResult result = test::run_binary({"GET"}, options);
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(test::read_file(drive / "QLX_PROG" / "SPEEDATA.TXT"), "2400\r\n");
}

// A log or bulletin named in UTF-8 shows on the console as the system names it, on a
// system whose text is UTF-8: "BÜLL3", not the code page 437 glyphs of its bytes.
TEST(FirstDay, NamesInUtf8ShowAsTheSystemNamesThem) {
  QLX_POSIX_PROGRAM_ONLY("the names of the files are UTF-8 there");
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[3] = "NO-DIR/B\xC3\x9CLL3";  // a bulletin that cannot be written
  lines[6] = "b\xC3\xBCro.log";
  lines[7] = "-";
  drive.configure(lines);
  drive.put("b\xC3\xBCro.log", "12:34:56 Login: Ann at 2400 bps\r\n");
  // The console's text as code page 437: "ü" is 0x81, "Ü" 0x9A.
  const std::string get = drive.run({"GET"}).output;
  EXPECT_NE(get.find(" Scanning for possible login-data in file: B\x81RO.LOG\n"), std::string::npos)
      << get;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
  const std::string blt = drive.run({"BLT"}).output;
  EXPECT_NE(blt.find(" I could not write the bulletin file NO-DIR/B\x9ALL3. "), std::string::npos)
      << blt;
}

// FORCE_COLOR colours a pipe, whatever its value; NO_COLOR, set and not empty, wins over it.
TEST(FirstDay, NoColourWinsOverForcedColour) {
  const struct {
    std::vector<std::string> env;
    bool coloured;
  } rows[] = {
      {{}, false},
      {{"FORCE_COLOR=1"}, true},
      {{"FORCE_COLOR=0"}, true},
      {{"CLICOLOR_FORCE=1"}, true},
      {{"CLICOLOR_FORCE=0"}, false},
      {{"FORCE_COLOR=1", "NO_COLOR=1"}, false},
      {{"FORCE_COLOR=1", "NO_COLOR="}, true},
  };
  for (const auto& row : rows) {
    const ScratchDrive drive;
    drive.configure(board_lines());
    const test::BinaryResult result = drive.run_with({"HELP"}, row.env);
    EXPECT_EQ(result.output.find('\x1b') != std::string::npos, row.coloured)
        << ::testing::PrintToString(row.env);
  }
}

// A board name between box glyphs of code page 437 is valid UTF-8 of other characters: it
// is taken as the code page 437 it is, and the bulletin shows the glyphs.
TEST(FirstDay, BoxGlyphsThatLookLikeUtf8StayGlyphs) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[1] = "\xC9\xBB Harbour \xC8\xBC";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  drive.run({"BLT"});
  EXPECT_NE(drive.get("BULL3").find(" Speeds at \xC9\xBB Harbour \xC8\xBC since: "),
            std::string::npos);
}

// An item longer than any item needs stops the run as a broken configuration does, read in
// bounded memory, and standard error names it.
TEST(FirstDay, AnItemLongerThanAnyItemNeedsIsNamed) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[1] = std::string(1 << 20, 'x');
  drive.configure(lines);
  const test::BinaryResult result = drive.run_with({"BLT"}, {"QLX_EXIT_STATUS=1"});
  EXPECT_EQ(result.output, test::kConfigurationStopLines);
  const std::string told =
      "qlx_morv: " + test::drive_as_given((drive.work() / "INI_MORV.TXT").string()) +
      ": item 2 (board_name) is longer than 4096 characters" + test::kStarterNote;
  EXPECT_TRUE(result.errors.starts_with(told)) << result.errors;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  EXPECT_NE(result.errors.find("INI_MORV.TXT", told.size()), std::string::npos) << result.errors;
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(drive.has("BULL3"));
}

}  // namespace
}  // namespace qlx
