// The built program under hostile conditions: a disk that fills up part way through a
// write, closed standard streams, two runs at once, odd answers and odd configurations.
// Nothing the logs do not hold may reach the speed data, no failure is reported as
// success, and nothing reaches the terminal that it could take for a command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/drive.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::board_lines;
using test::ScratchDrive;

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

}  // namespace
}  // namespace qlx
