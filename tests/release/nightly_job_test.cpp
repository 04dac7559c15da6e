// The nightly job's units in examples/systemd: systemd-analyze finds nothing wrong with
// them, and the service's commands, run in its order and environment on the example board,
// write a ready bulletin and count every logon once, night after night.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/command.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const fs::path kUnits = fs::path(QLX_SOURCE_DIR) / "examples/systemd";
const fs::path kBoard = fs::path(QLX_SOURCE_DIR) / "examples/board";
const std::string kService = "qlx-morv.service";
// The paths the units name, and what stands for them in a test.
const std::string kInstalledProgram = "/usr/bin/qlx_morv";
const std::string kBoardRoot = "/srv/bbs";

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// A copy of the unit files with the built program in place of the installed one, and the
// drive `root` in place of the board's.
std::vector<std::string> copy_units(const fs::path& folder, const std::string& root) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(kUnits)) {
    const fs::path copy = folder / entry.path().filename();
    std::string text = replaced(test::read_file(entry.path()), kInstalledProgram,
                                test::binary_path());
    test::write_file(copy, root.empty() ? text : replaced(text, kBoardRoot, root));
    copies.push_back(copy.string());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

TEST(NightlyJob, EachTimerStartsAServiceBesideIt) {
  std::size_t timers = 0;
  for (const auto& entry : fs::directory_iterator(kUnits)) {
    if (entry.path().extension() != ".timer") continue;
    ++timers;
    fs::path service = entry.path();
    service.replace_extension(".service");
    EXPECT_TRUE(fs::exists(service)) << entry.path() << " starts a service that is not there";
  }
  EXPECT_EQ(timers, 1u);
}

TEST(NightlyJob, UnitsPassSystemdAnalyzeVerify) {
  QLX_NEEDS_TOOL("systemd-analyze");
  const test::ScratchDirectory scratch;
  std::vector<std::string> arguments = {"systemd-analyze", "verify"};
  // Documentation= names the manual page: man(1) finds it in a tree of our own, so that
  // the reference is checked too.
  std::vector<std::string> env;
  if (test::have_tool("man")) {
    fs::create_directories(scratch.path() / "man/man1");
    fs::copy_file(fs::path(QLX_SOURCE_DIR) / "docs/qlx_morv.1",
                  scratch.path() / "man/man1/qlx_morv.1");
    env.push_back("MANPATH=" + (scratch.path() / "man").string());
  } else {
    arguments.push_back("--man=no");
  }
  for (const std::string& unit : copy_units(scratch.path(), "")) arguments.push_back(unit);
  const test::CommandResult result = test::run_command(arguments, env);
  EXPECT_EQ(result.status, 0) << result.output;
  // Only what it says of our units counts; the system's own units are none of ours.
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.find("qlx-morv"), std::string::npos) << line;
  }
}

struct Service {
  std::vector<std::string> environment;            // NAME=value
  std::vector<std::vector<std::string>> commands;  // ExecStart=, in order
};

// The settings of a service file that the test runs; an ExecStart= value is split at blanks.
Service read_service(const fs::path& path) {
  Service service;
  std::istringstream lines(test::read_file(path));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "Environment") service.environment.push_back(value);
    if (key != "ExecStart") continue;
    std::istringstream words(value);
    std::vector<std::string>& command = service.commands.emplace_back();
    for (std::string word; words >> word;) command.push_back(word);
  }
  return service;
}

// The example board on a scratch drive, its logs where the service looks for them.
class NightlyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive_.path() / "QLX_PROG");
    fs::create_directories(drive_.path() / "BOARD");
    fs::copy_file(kBoard / "INI_MORV.TXT", drive_.path() / "QLX_PROG/INI_MORV.TXT");
    for (const auto& entry : fs::directory_iterator(kBoard)) {
      if (entry.path().extension() == ".LOG") {
        logs_.push_back(drive_.path() / "BOARD" / entry.path().filename());
        fs::copy_file(entry.path(), logs_.back());
      }
    }
    copy_units(units_.path(), drive_.path().string());
    service_ = read_service(units_.path() / kService);
  }

  // Runs the service's commands in order as systemd does: the first that fails ends it.
  // Returns the output of the last one run.
  std::string run_service() {
    std::string output;
    for (const std::vector<std::string>& command : service_.commands) {
      const test::CommandResult result =
          test::run_command(command, service_.environment, drive_.path().string());
      output = result.output;
      EXPECT_EQ(result.status, 0) << ::testing::PrintToString(command) << "\n" << output;
      if (result.status != 0) break;
    }
    return output;
  }

  std::size_t speeds() const {
    const std::string data = test::read_file(drive_.path() / "QLX_PROG/SPEEDATA.TXT");
    return static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n'));
  }

  test::ScratchDirectory drive_;
  test::ScratchDirectory units_;
  std::vector<fs::path> logs_;
  Service service_;
};

TEST_F(NightlyRun, WritesAReadyBulletinAndEmptiesTheLogs) {
  ASSERT_FALSE(logs_.empty());
  ASSERT_EQ(service_.commands.size(), 3u);
  const std::string output = run_service();
  EXPECT_NE(output.find(" Your new bulletin is now ready for use..... "), std::string::npos)
      << output;
  EXPECT_TRUE(fs::exists(drive_.path() / "BOARD/BULL3"));
  EXPECT_TRUE(fs::exists(drive_.path() / "BOARD/BULL3.GR"));
  EXPECT_GT(speeds(), 0u);
  for (const fs::path& log : logs_) EXPECT_EQ(fs::file_size(log), 0u) << log;
}

TEST_F(NightlyRun, CountsEachLogonOnceNightAfterNight) {
  run_service();
  const std::size_t first_night = speeds();
  run_service();
  EXPECT_EQ(speeds(), first_night) << "a second night without logons added speeds";
  test::write_file(logs_.front(), "03:10:44 Login: Hanna Berg at 14400 bps\r\n");
  run_service();
  EXPECT_EQ(speeds(), first_night + 1) << "the third night's one logon";
}

}  // namespace
}  // namespace qlx
