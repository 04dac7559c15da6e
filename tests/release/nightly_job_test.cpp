// The nightly job's units in examples/systemd: systemd-analyze finds nothing wrong with
// them and rates the service's sandbox safe, the sandbox lets the job write what it writes,
// and the service's commands, run in its order and environment on the example board, write
// a ready bulletin and count every logon once, night after night, never emptying a log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/binary.hpp"
#include "support/command.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const fs::path kUnits = fs::path(QLX_SOURCE_DIR) / "examples/systemd";
const fs::path kBoard = fs::path(QLX_SOURCE_DIR) / "examples/board";
// The template units, and the instance of the board whose drive root is /srv/bbs, as
// systemd escapes the path.
const std::string kService = "qlx-morv@.service";
const std::string kInstance = "qlx-morv@srv-bbs";
const std::string kBoardRoot = "/srv/bbs";
// The path the units name, and what stands for it in a test: the job's script of the
// sources.
const std::string kInstalledJob = "/usr/libexec/qlx-morv/nightly-job";
const std::string kJob = std::string(QLX_SOURCE_DIR) + "/examples/nightly-job.sh";

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// The lines of the drop-in of the board's instance that the README shows, between the
// lines that write it (tee ...board.conf << 'EOF') and EOF.
std::vector<std::string> readme_drop_in() {
  std::istringstream readme(test::read_file(fs::path(QLX_SOURCE_DIR) / "README.md"));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (inside && text == "EOF") break;
    if (inside) lines.push_back(text);
    if (text.find("/etc/systemd/system/" + kInstance + ".service.d/") != std::string::npos &&
        text.ends_with("<< 'EOF'")) {
      inside = true;
    }
  }
  return lines;
}

// A copy of the unit files with the job's script of the sources in place of the installed
// one and, when `drop_in` is given, the README's drop-in of the board's instance beside them.
std::vector<std::string> copy_units(const fs::path& folder, bool drop_in) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(kUnits)) {
    const fs::path copy = folder / entry.path().filename();
    test::write_file(copy, replaced(test::read_file(entry.path()), kInstalledJob, kJob));
    copies.push_back(copy.string());
  }
  std::sort(copies.begin(), copies.end());
  if (drop_in) {
    const std::vector<std::string> lines = readme_drop_in();
    EXPECT_FALSE(lines.empty()) << "the README shows no drop-in";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    fs::create_directories(folder / (kInstance + ".service.d"));
    test::write_file(folder / (kInstance + ".service.d/board.conf"), text);
  }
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

// The board's instance of both units, with the README's drop-in and without.
TEST(NightlyJob, UnitsPassSystemdAnalyzeVerify) {
  QLX_NEEDS_TOOL("systemd-analyze");
  for (const bool drop_in : {false, true}) {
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
    copy_units(scratch.path(), drop_in);
    for (const char* unit : {".service", ".timer"}) {
      arguments.push_back((scratch.path() / (kInstance + unit)).string());
    }
    const test::CommandResult result = test::run_command(arguments, env);
    EXPECT_EQ(result.status, 0) << result.output;
    // Only what it says of our units counts; the system's own units are none of ours.
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find("qlx-morv"), std::string::npos) << line;
    }
  }
}

struct Service {
  std::vector<std::string> environment;            // NAME=value
  std::vector<std::vector<std::string>> commands;  // ExecStart=, in order
  std::vector<std::string> writable;               // ReadWritePaths=, without "-"
};

// The settings of a service file and its drop-in lines that the test uses, for the instance
// whose drive root is `root` (what %f stands for); the values of ExecStart= and
// ReadWritePaths= are split at blanks.
Service read_service(const fs::path& path, const std::string& root,
                     const std::vector<std::string>& drop_in = {}) {
  Service service;
  std::vector<std::string> settings;
  std::istringstream lines(test::read_file(path));
  for (std::string line; std::getline(lines, line);) settings.push_back(line);
  settings.insert(settings.end(), drop_in.begin(), drop_in.end());
  for (const std::string& setting : settings) {
    const std::string line = replaced(setting, "%f", root);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    std::istringstream words(line.substr(equals + 1));
    if (key == "Environment") service.environment.push_back(line.substr(equals + 1));
    if (key == "ReadWritePaths") {
      for (std::string word; words >> word;) {
        service.writable.push_back(word.starts_with("-") ? word.substr(1) : word);
      }
    }
    if (key != "ExecStart") continue;
    std::vector<std::string>& command = service.commands.emplace_back();
    for (std::string word; words >> word;) command.push_back(word);
  }
  return service;
}

// systemd-analyze rates the sandbox of the service from 0 (safe) to 10 (unsafe); 2 and below
// is what a job that reads files and writes two directories can reach: for the board's
// instance with the README's drop-in, and without it, as root.
TEST(NightlyJob, TheServiceIsSandboxed) {
  QLX_NEEDS_TOOL("systemd-analyze");
  for (const bool drop_in : {false, true}) {
    const test::ScratchDirectory scratch;
    copy_units(scratch.path(), drop_in);
    const std::string instance = (scratch.path() / (kInstance + ".service")).string();
    const test::CommandResult result = test::run_command(
        {"systemd-analyze", "security", "--offline=yes", "--threshold=20", instance}, {},
        scratch.path().string());
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string overall = "Overall exposure level for " + kInstance + ".service: ";
    const std::size_t at = result.output.find(overall);
    ASSERT_NE(at, std::string::npos) << result.output;
    EXPECT_LE(std::stod(result.output.substr(at + overall.size())), 2.0)
        << (drop_in ? "with" : "without") << " the drop-in: " << result.output.substr(at);
    EXPECT_EQ(result.output.find("runs as root user") == std::string::npos, drop_in)
        << "the README's drop-in gives the board's user";
  }
}

// The sandbox of the board's instance with the README's drop-in leaves writable what the
// job writes: the work directory and the directory of the bulletins that the example
// board's configuration names (item 4).
TEST(NightlyJob, TheSandboxLetsTheJobWriteItsFiles) {
  const Service service = read_service(kUnits / kService, kBoardRoot, readme_drop_in());
  std::string root;
  for (const std::string& setting : service.environment) {
    if (setting.starts_with("QLX_DRIVE=")) root = setting.substr(std::string("QLX_DRIVE=").size());
  }
  ASSERT_EQ(root, kBoardRoot);
  std::istringstream configuration(test::read_file(kBoard / "INI_MORV.TXT"));
  std::string bulletin;
  for (int item = 0; item < 4; ++item) std::getline(configuration, bulletin);
  bulletin.erase(bulletin.find_last_not_of("\r") + 1);
  const fs::path work = fs::path(root) / "QLX_PROG";
  const fs::path bulletins = (work / bulletin).lexically_normal().parent_path();
  for (const fs::path& needed : {work, bulletins}) {
    EXPECT_NE(std::find(service.writable.begin(), service.writable.end(), needed.string()),
              service.writable.end())
        << needed << " is not among the ReadWritePaths= of the service and its drop-in";
  }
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
    copy_units(units_.path(), false);
    service_ = read_service(units_.path() / kService, drive_.path().string(), readme_drop_in());
    // The job's script runs qlx_morv from the PATH: the program under test.
    fs::create_directories(programs_.path());
    fs::create_symlink(test::binary_path(), programs_.path() / "qlx_morv");
    const char* path = std::getenv("PATH");
    service_.environment.push_back("PATH=" + programs_.path().string() + ":" +
                                   (path != nullptr ? path : "/usr/bin:/bin"));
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
  test::ScratchDirectory programs_;
  std::vector<fs::path> logs_;
  Service service_;
};

TEST_F(NightlyRun, WritesAReadyBulletinAndKeepsTheLogs) {
  ASSERT_FALSE(logs_.empty());
  ASSERT_EQ(service_.commands.size(), 1u);
  const std::string output = run_service();
  EXPECT_NE(output.find(" All speeds successfully added"), std::string::npos) << output;
  EXPECT_NE(output.find(" Your new bulletin is now ready for use..... "), std::string::npos)
      << output;
  EXPECT_TRUE(fs::exists(drive_.path() / "BOARD/BULL3"));
  EXPECT_TRUE(fs::exists(drive_.path() / "BOARD/BULL3.GR"));
  EXPECT_GT(speeds(), 0u);
  for (const fs::path& log : logs_) {
    EXPECT_EQ(test::read_file(log), test::read_file(kBoard / log.filename())) << log;
  }
}

// The board writes on into its logs; each night adds what came since the last.
TEST_F(NightlyRun, CountsEachLogonOnceNightAfterNight) {
  run_service();
  const std::size_t first_night = speeds();
  run_service();
  EXPECT_EQ(speeds(), first_night) << "a second night without logons added speeds";
  // NODE2.LOG ends with a line end (CALLS1.LOG with an end-of-file mark, behind which
  // nothing is read).
  const fs::path log = drive_.path() / "BOARD/NODE2.LOG";
  ASSERT_NE(std::find(logs_.begin(), logs_.end(), log), logs_.end());
  {
    std::ofstream appended(log, std::ios::binary | std::ios::app);
    appended << "03:10:44 Login: Hanna Berg at 14400 bps\r\n";
  }
  run_service();
  EXPECT_EQ(speeds(), first_night + 1) << "the third night's one logon";
}

// The job's log tells the night: its first line the date and time, its last lines the
// speeds added and dropped with the values before and after, the bulletins and the exit
// status.
TEST_F(NightlyRun, TheLogTellsTheNight) {
  {
    std::ofstream appended(drive_.path() / "BOARD/NODE2.LOG", std::ios::binary | std::ios::app);
    appended << "03:10:44 Login: R2D2 Smith at 19200 bps\r\n";  // 2219200, dropped
  }
  const std::vector<std::string>& env = service_.environment;
  const auto night = [&] {
    const test::CommandResult result = test::run_command({kJob}, env, drive_.path().string());
    std::vector<std::string> lines;
    std::istringstream text(result.output);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return std::pair(result.status, lines);
  };
  const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";
  const std::regex first("== qlx_morv nightly job, " + time + ", drive root " +
                         drive_.path().string());
  const std::regex tally("== " + time + R"(: GET added (.*)\.)");
  struct Row {
    std::function<void()> before;
    std::string tally;
    std::string bulletins;
    int status;
  };
  const Row rows[] = {
      {[] {}, "20 speeds to SPEEDATA.TXT (0 values before, 20 after) and dropped 1 value",
       "== BLT wrote the bulletins.", 0},
      {[] {}, "0 speeds to SPEEDATA.TXT (20 values before, 20 after) and dropped 0 values",
       "== BLT wrote the bulletins.", 0},
      {[this] {
         std::ofstream appended(drive_.path() / "BOARD/NODE2.LOG",
                                std::ios::binary | std::ios::app);
         appended << "03:11:02 Login: Ann at 2400 bps\r\n";
         fs::remove_all(drive_.path() / "BOARD/BULL3");
         fs::create_directory(drive_.path() / "BOARD/BULL3");  // no bulletin can be written
       },
       "1 speed to SPEEDATA.TXT (20 values before, 21 after) and dropped 0 values",
       "== BLT did not write ready bulletins (exit status 2).", 2},
  };
  for (const Row& row : rows) {
    row.before();
    const auto [status, lines] = night();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines.front(), first)) << lines.front();
    std::smatch said;
    const std::string& line = lines[lines.size() - 3];
    EXPECT_TRUE(std::regex_match(line, said, tally)) << line;
    if (!said.empty()) {
      EXPECT_EQ(said[1].str(), row.tally);
    }
    EXPECT_EQ(lines[lines.size() - 2], row.bulletins);
    EXPECT_EQ(lines.back(), "== Exit status " + std::to_string(row.status) + ".");
    EXPECT_EQ(status, row.status);
  }
}

}  // namespace
}  // namespace qlx
