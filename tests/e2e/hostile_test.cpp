// The built program under hostile conditions: a disk that fills up part way through a
// write, closed standard streams, two runs at once, odd answers and odd configurations.
// Nothing the logs do not hold may reach the speed data, no failure is reported as
// success, and nothing reaches the terminal that it could take for a command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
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
using test::board_lines;
using test::ScratchDrive;

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A disk that is full part way through a write of TMPSPEED.DAT cuts the write short. The
// bytes that got there must not join the next value into a speed nobody logged: for every
// place where the write can be cut, SPEEDATA.TXT holds only speeds of the logs.
TEST(ShortWrites, ACutShortWriteMakesUpNoSpeed) {
  std::string log;
  for (int i = 0; i < 5000; ++i) {
    log += "12:00:00 Login: Caller at 14400 bps\r\n";
    log += "12:00:01 Login: Caller at 115200 bps\r\n";
  }
  // "14400" CR LF and "115200" CR LF take 15 bytes: fifteen limits in a row cut the
  // write at every place of a line.
  for (unsigned long limit = 70000; limit < 70015; ++limit) {
    const ScratchDrive drive;
    drive.configure(board_lines());
    drive.put("CALLS1.LOG", log);
    test::BinaryOptions options;
    options.drive = drive.root();
    options.directory = drive.root();
    options.file_size_limit = limit;
    const test::BinaryResult result = test::run_binary({"GET"}, options);
    EXPECT_NE(result.output.find(" Some logons could not be recorded"), std::string::npos) << limit;
    const std::vector<std::string> speeds = lines_of(drive.get("SPEEDATA.TXT"));
    EXPECT_FALSE(speeds.empty()) << limit;
    for (const std::string& speed : speeds) ASSERT_EQ(speed, "14400") << limit;
    if (drive.has("TMPSPEED.DAT")) {
      const std::string left = drive.get("TMPSPEED.DAT");
      EXPECT_TRUE(left.empty() || left.ends_with("\r\n")) << limit;
    }
  }
}

// A disk so full that not one of the speeds found gets into TMPSPEED.DAT: GET must not say
// that the other speeds were added. With log marks nothing moves, and the marks stay.
TEST(ShortWrites, NoSpeedRecordedIsNotCalledAdded) {
  QLX_POSIX_PROGRAM_ONLY("file size limits (prlimit)");
  std::string log;
  // 28,000 bytes of speeds, which TMPSPEED.DAT gets in one write.
  for (int i = 0; i < 4000; ++i) log += "12:00:00 Login: Caller at 14400 bps\r\n";
  for (const bool marks : {false, true}) {
    SCOPED_TRACE(marks ? "with log marks" : "without");
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[7] = "-";
    drive.configure(lines);
    drive.put("CALLS1.LOG", log);
    drive.put("SPEEDATA.TXT", "2400\r\n");
    test::BinaryOptions options;
    options.drive = drive.root();
    options.directory = drive.root();
    options.file_size_limit = 16 * 1024;
    options.env = {"QLX_EXIT_STATUS=1"};
    if (marks) options.env.emplace_back("QLX_LOG_MARKS=1");
    const test::BinaryResult result = test::run_binary({"GET"}, options);
    EXPECT_EQ(result.output.find(test::kOthersAdded), std::string::npos) << result.output;
    const std::vector<std::string> closing =
        marks ? std::vector<std::string>{test::kNotRecorded, test::kLeftAsItWas, test::kTakenAgain}
              : std::vector<std::string>{test::kNotRecorded, test::kNoneAdded};
    EXPECT_TRUE(result.output.ends_with(test::console_lines(closing))) << result.output;
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.errors.find("cannot write " + (drive.work() / "TMPSPEED.DAT").string()),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
    // The board keeps marks from now on, but has none yet: its logs wait for the next GET.
    if (marks) {
      EXPECT_EQ(drive.get("LOGMARKS.DAT"), "QLX_MORV log marks 2\r\n");
    }
  }
}

// A standard stream closed by the caller must not become the first file the program opens:
// the console's lines would be written into the speed data, or the answer read from the
// copy.
TEST(ClosedStreams, TheFilesStayTheProgramsOwn) {
  {
    const ScratchDrive drive;
    drive.configure(board_lines());
    // Enough logons that the console's marks are written out while TMPSPEED.DAT is open.
    std::string log;
    std::string speeds;
    for (int i = 0; i < 10000; ++i) {
      log += i % 2 == 0 ? "12:34:56 Login: Ann at 2400 bps\r\n" : "13:01:00 Sysop (local)\r\n";
      speeds += i % 2 == 0 ? "2400\r\n" : "local\r\n";
    }
    drive.put("CALLS1.LOG", log);
    test::BinaryOptions options;
    options.drive = drive.root();
    options.directory = drive.root();
    options.close_output = true;
    options.time.clear();  // faketime itself needs standard output
    test::run_binary({"GET"}, options);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds);
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  }
  {
    const test::ScratchDirectory dir;
    test::write_file(dir.path() / "INI_MORV.TXT", test::crlf_lines(board_lines()));
    // A copy whose first line would be taken for the answer y.
    std::string copy = "y\r\n";
    for (int i = 0; i < 2000; ++i) copy += "2400\r\n57600\r\n";
    test::write_file(dir.path() / "SPEEDATA.CHK", copy);
    test::BinaryOptions options;
    options.directory = dir.path().string();
    options.close_input = true;
    options.time.clear();
    test::run_binary({"CHK"}, options);
    const std::string result = test::read_file(dir.path() / "SPEEDATA.ERR");
    std::string expected = "y\r\n";
    for (int i = 0; i < 2000; ++i) expected += "57600\r\n";
    EXPECT_TRUE(result.starts_with(expected + std::string(80, '\xCD')));
  }
}

// On a terminal whose character set is not UTF-8 the bytes 0x9B, 0x9D and 0x9C are CSI, OSC
// and ST to some terminals (the Linux console, xterm): a speed key holding them must not
// clear the screen or retitle the window. The console shows code page 437 in the locale's
// character set, "?" for what it lacks, and no byte from 0x80 to 0x9F.
TEST(TerminalBytes, NoControlByteOfTheConfigurationReachesATerminal) {
  QLX_NEEDS_TOOL("script");
  QLX_POSIX_PROGRAM_ONLY(
      "a Windows console takes characters, and wine's shows them to the terminal");
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[15] = "\x9B\x9D\x9C";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  const test::ScratchDirectory io;
  const std::string command = "cd '" + drive.root() + "' && env LC_ALL=C QLX_DRIVE='" +
                              drive.root() + "' script -q -e -c '" + test::binary_path() +
                              " BLT' /dev/null > '" + (io / "screen") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string screen = test::read_file(io.path() / "screen");
  EXPECT_NE(screen.find(" Scanning for all [ "), std::string::npos);
  for (const char c : screen) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << "byte " << static_cast<int>(byte);
  }
}

// A pipe gets the console's text as a terminal does: in a locale that is not UTF-8, in its
// character set, so that whoever reads the pipe on a terminal gets no control byte either.
TEST(TerminalBytes, APipeInALocaleThatIsNotUtf8GetsItsCharacterSet) {
  QLX_POSIX_PROGRAM_ONLY("the Windows program gives pipes code page 437, as DOS programs did");
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[15] = "Caf\x82\x9B";
  drive.configure(lines);
  drive.put("SPEEDATA.TXT", "2400\r\n");
  const test::BinaryResult result = drive.run_with({"BLT"}, {"LC_ALL=C"});
  // The C locale has ASCII, and "?" for what it lacks.
  EXPECT_NE(result.output.find(" Scanning for all [ Caf??  ] strings - "), std::string::npos)
      << result.output;
  for (const char c : result.output) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  // The bulletins themselves stay code page 437.
  EXPECT_NE(drive.get("BULL3").find("\xDB"), std::string::npos);
}

// A bulletin_file that names one of the program's own files, however it is spelt, would
// replace it with the bulletin: BLT refuses, names the item, and writes neither bulletin.
TEST(BulletinNames, ABulletinNeverReplacesTheSpeedData) {
  struct Row {
    const char* name;
    std::string bulletin_file;
    std::string link;   // a link of this name to SPEEDATA.TXT, or none
    std::string named;  // the bulletin named in the message
    std::string kept;   // the file named in the message
  };
  const Row rows[] = {
      {"the_speed_data", "SPEEDATA.TXT", "", "SPEEDATA.TXT", "SPEEDATA.TXT"},
      {"the_speed_data_by_a_path", "../QLX_PROG/./SPEEDATA.TXT", "", "../QLX_PROG/./SPEEDATA.TXT",
       "SPEEDATA.TXT"},
      {"the_speed_data_the_dos_way", "..\\QLX_PROG\\speedata.txt", "", "..\\QLX_PROG\\speedata.txt",
       "SPEEDATA.TXT"},
      {"the_configuration", "INI_MORV.TXT", "", "INI_MORV.TXT", "INI_MORV.TXT"},
      {"the_temporary_speeds", "TMPSPEED.DAT", "", "TMPSPEED.DAT", "TMPSPEED.DAT"},
      {"a_link_to_the_speed_data", "BULL3", "BULL3", "BULL3", "SPEEDATA.TXT"},
      {"a_colour_bulletin_linked_to_the_speed_data", "BULL3", "BULL3.GR", "BULL3.GR",
       "SPEEDATA.TXT"},
  };
  const std::string speeds = "2400\r\n14400\r\n";
  for (const Row& row : rows) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[3] = row.bulletin_file;
    drive.configure(lines);
    const std::string configuration = drive.get("INI_MORV.TXT");
    drive.put("SPEEDATA.TXT", speeds);
    drive.put("TMPSPEED.DAT", "9600\r\n");
    if (!row.link.empty()) fs::create_symlink("SPEEDATA.TXT", drive.work() / row.link);
    std::string said = drive.run({"BLT"}).output;
    std::erase(said, '\n');  // where the console broke the long lines
    EXPECT_NE(
        said.find("(item 4) gives the bulletin " + row.named + ", which is the file " + row.kept),
        std::string::npos)
        << row.name << "\n"
        << said;
    EXPECT_NE(said.find(" Your new bulletin is not ready for use."), std::string::npos) << row.name;
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), speeds) << row.name;
    EXPECT_EQ(drive.get("TMPSPEED.DAT"), "9600\r\n") << row.name;
    EXPECT_EQ(drive.get("INI_MORV.TXT"), configuration) << row.name;
    EXPECT_FALSE(drive.has(row.bulletin_file + ".GR") && row.link != "BULL3.GR") << row.name;
  }
}

// The same before the program's files are there: a new board, or the first BLT after RST.
// The names are compared as DOS compares them, so that the next GET never adds its speeds
// to a bulletin.
TEST(BulletinNames, AFileOfTheProgramsOwnIsRefusedBeforeItIsThere) {
  const char* const names[] = {
      "SPEEDATA.TXT",
      "speedata.txt",
      "SPEEDATA.TXT.",
      ".\\SPEEDATA.TXT",
      "..\\QLX_PROG\\SPEEDATA.TXT",
      "TMPSPEED.DAT",
      "TMPSPEED.MOV",
      "LOGMARKS.DAT",
      "logmarks.new",
  };
  for (const char* name : names) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[3] = name;
    drive.configure(lines);
    test::BinaryResult result = drive.run_with({"BLT"}, {"QLX_EXIT_STATUS=1"});
    std::erase(result.output, '\n');
    EXPECT_NE(result.output.find("(item 4) gives the bulletin " + std::string(name)),
              std::string::npos)
        << name << "\n"
        << result.output;
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_NE(result.errors.find("qlx_morv: refused to write the bulletin "), std::string::npos)
        << name << ": " << result.errors;
    EXPECT_EQ(names_in(drive.work()), std::set<std::string>{"INI_MORV.TXT"}) << name;
  }
  // The same names the DOS way from the root of the drive.
  if (test::testing_windows_program()) return;
  for (const char* name : {"C:\\QLX_PROG\\SPEEDATA.TXT", "\\qlx_prog\\speedata.txt"}) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[3] = name;
    drive.configure(lines);
    drive.run({"BLT"});
    EXPECT_EQ(names_in(drive.work()), std::set<std::string>{"INI_MORV.TXT"}) << name;
  }
}

// A log slot that names a file of the program's own is no log: GET reads none of it, as
// if it could not be read, and says so on standard error.
TEST(LogSlots, AFileOfTheProgramsOwnIsNoLog) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[6] = "speedata.txt";
  lines[7] = "-";
  drive.configure(lines);
  // A line that a GET reading SPEEDATA.TXT as a log would take for a logon.
  const std::string data = "12:34:56 Login: Ann at 2400 bps\r\n";
  drive.put("SPEEDATA.TXT", data);
  const test::BinaryResult result = drive.run_with({"GET"}, {"QLX_EXIT_STATUS=1"});
  EXPECT_NE(result.output.find(" Scanning for possible login-data in file: SPEEDATA.TXT\n"
                               " s=speed detected and l=local detected\n\n\n\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.errors.find("refused to read the log "), std::string::npos) << result.errors;
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), data);
}

// A spacer_rows beyond what a caller's screen can show writes neither bulletin.
TEST(BulletinNames, AHugeSpacerRowsWritesNoBulletin) {
  for (const char* rows : {"1E+20", "101", "3.4E+38"}) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[2] = rows;
    drive.configure(lines);
    drive.put("SPEEDATA.TXT", "2400\r\n");
    drive.put("BULL3", "the bulletin of yesterday");
    test::BinaryResult result = drive.run_with({"BLT"}, {"QLX_EXIT_STATUS=1"});
    std::erase(result.output, '\n');
    EXPECT_NE(result.output.find("The spacer_rows item of INI_MORV.TXT (item 3) is"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(drive.get("BULL3"), "the bulletin of yesterday");
    EXPECT_FALSE(drive.has("BULL3.GR"));
  }
}

// Code 26 ends the text of a file, but a typed line has no end-of-file mark: in an answer
// it is an ordinary character, and "YES" with it joined is no "YES".
TEST(OddAnswers, CodeTwentySixIsACharacterOfTheAnswer) {
  for (const std::string typed : {"YES\x1a\n", "YES\x1aNO\n", "YES\x1a,NO\n"}) {
    const ScratchDrive drive;
    drive.configure(board_lines());
    drive.put("SPEEDATA.TXT", "2400\r\n");
    const test::BinaryResult result = drive.run({"RST"}, typed);
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n") << typed;
    EXPECT_NE(result.output.find(" Procedure aborted"), std::string::npos) << typed;
  }
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / "INI_MORV.TXT", test::crlf_lines(board_lines()));
  test::write_file(dir.path() / "SPEEDATA.CHK", "57600\r\n");
  test::BinaryOptions options;
  options.directory = dir.path().string();
  options.input = "y\x1a\n";
  test::run_binary({"CHK"}, options);
  EXPECT_TRUE(test::read_file(dir.path() / "SPEEDATA.ERR").starts_with("57600\r\n"));
}

// A run of the program in the background, started by the shell; `done()` once it has ended.
class BackgroundRun {
 public:
  // `wrapper`: a program that starts the program, with its arguments, as the shell takes them.
  BackgroundRun(const ScratchDrive& drive, const std::string& command, const std::string& input,
                const std::string& wrapper = "")
      : output_(io_ / "output"), done_(io_ / "done") {
    test::write_file(io_.path() / "input", input);
    const std::string line = "cd '" + drive.root() + "' && (env LC_ALL=C QLX_DRIVE='" +
                             drive.root() + "' " + wrapper + " '" + test::binary_path() + "' " +
                             command + " < '" + (io_ / "input") + "' > '" + output_ +
                             "' 2>&1; touch '" + done_ + "') &";
    std::system(line.c_str());
  }
  bool done() const { return fs::exists(done_); }
  std::string output() const { return test::read_file(output_); }

 private:
  test::ScratchDirectory io_;
  std::string output_;
  std::string done_;
};

// Waits up to ten seconds for `condition`; false when it did not come.
template <typename Condition>
bool comes(Condition condition) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Two runs at once on one board: a nightly job and the sysop by hand. A GET held up on a
// log (strace delays a call on it) holds the board; a second GET, a BLT or a RST started
// meanwhile waits for it, says so, and then runs on what the first has finished.
TEST(TwoRuns, ASecondRunWaitsForAGetToFinish) {
  QLX_NEEDS_TOOL("flock");
  QLX_NEEDS_TOOL("strace");
  QLX_POSIX_PROGRAM_ONLY("flock looks for the lock of a POSIX run, and strace holds it up");
  struct Row {
    const char* command;
    std::string input;
  };
  const Row rows[] = {{"GET", ""}, {"BLT", ""}, {"RST", "YES\n"}};
  for (const Row& row : rows) {
    const ScratchDrive drive;
    std::vector<std::string> lines = board_lines();
    lines[6] = "PAUSE.LOG";
    drive.configure(lines);
    drive.put("PAUSE.LOG", "12:34:56 Login: Ann at 2400 bps\r\n");
    drive.put("CALLS2.LOG", "13:00:00 Login: Bo at 14400 bps\r\n");
    drive.put("SPEEDATA.TXT", "9600\r\n");
    const std::string hold_up = "strace -f -o /dev/null -P '" +
                                (drive.work() / "PAUSE.LOG").string() +
                                "' -e inject=fcntl:delay_enter=2000000:when=1";

    const BackgroundRun first(drive, "GET", "", hold_up);
    const std::string held = "flock -n '" + drive.work().string() + "' true > /dev/null 2>&1";
    ASSERT_TRUE(comes([&] { return std::system(held.c_str()) != 0; })) << row.command;
    const BackgroundRun second(drive, row.command, row.input);
    EXPECT_TRUE(comes([&] {
      return second.output().find(" Waiting for another QLX_MORV run in \\QLX_PROG to finish") !=
             std::string::npos;
    })) << row.command
        << ": " << second.output();
    EXPECT_FALSE(first.done()) << row.command;
    EXPECT_FALSE(second.done()) << row.command;
    ASSERT_TRUE(comes([&] { return first.done(); })) << row.command;
    ASSERT_TRUE(comes([&] { return second.done(); })) << row.command;

    EXPECT_NE(first.output().find(" All speeds successfully added"), std::string::npos)
        << row.command;
    const std::string once = "9600\r\n2400\r\n14400\r\n";
    if (std::string(row.command) == "GET") {
      EXPECT_NE(second.output().find(" All speeds successfully added"), std::string::npos);
      EXPECT_EQ(drive.get("SPEEDATA.TXT"), once + "2400\r\n14400\r\n");
    } else if (std::string(row.command) == "BLT") {
      EXPECT_NE(drive.get("BULL3").find("There is 3 logons"), std::string::npos);
      EXPECT_NE(second.output().find(" Your new bulletin is now ready for use"), std::string::npos);
    } else {
      EXPECT_FALSE(drive.has("SPEEDATA.TXT"));
    }
  }
}

}  // namespace
}  // namespace qlx
