// Every command, started as the program starts it, with each file step failing in turn
// (open, read, write, close, delete, rename, a directory step, an end-of-file test): the
// run always ends, only through the program's own end, a run that stops shows the lines of
// its stop, and no speed is lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "platform/platform.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// The last line of each stop a run can end with.
const std::vector<std::string> kStopEndings = {
    test::kNoConfiguration, test::kHalted,       test::kInternalError,
    test::kLookAtTheFiles,  test::kMarksNotRead,
};

// The speeds that a file holds: its lines that end with a line end.
std::size_t speeds_in(const fs::path& file) {
  if (!fs::is_regular_file(file)) return 0;
  const std::string text = read_file(file);
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

struct Board {
  test::ScratchDirectory root;
  fs::path work = root.path() / "QLX_PROG";

  Board() {
    fs::create_directory(work);
    write_file(work / "INI_MORV.TXT", test::crlf_lines(test::board_lines()));
    write_file(work / "CALLS1.LOG", "12:34:56 Login: Ann at 14400 bps\r\n");
    write_file(work / "CALLS2.LOG", "13:00:00 Login: Sysop (local)\r\n");
    write_file(work / "SPEEDATA.TXT", "2400\r\n9600\r\n");
    write_file(work / "TMPSPEED.DAT", "28800\r\n");
    write_file(work / "SPEEDATA.CHK", "2400\r\n57600\r\n");
  }

  std::size_t speeds() const {
    return speeds_in(work / "SPEEDATA.TXT") + speeds_in(work / "TMPSPEED.DAT");
  }
};

struct Outcome {
  std::string transcript;
  bool stopped = false;
  std::vector<std::string> steps;   // the names of the steps taken
  std::vector<std::string> errors;  // the lines of standard error
};

Outcome run(const Board& board, const std::string& command, const std::string& answer,
            int fail_at) {
  test::StepFileSystem files(fail_at);
  test::TestRun t({answer}, files);
  // The checker works where the program is started; the others in QLX_PROG.
  const test::CurrentDirectory here(command == "CHK" ? board.work : board.root.path());
  Outcome result;
  try {
    t.run.options.drive_root = board.root.path().string();
    run_program(t.run, command);
  } catch (const ProgramEnd&) {
    result.stopped = true;
  }
  result.transcript = t.transcript();
  result.steps = files.steps();
  result.errors = t.errors.lines;
  return result;
}

TEST(EveryStep, EachCommandEndsAndLosesNoSpeed) {
  struct Command {
    std::string word;
    std::string answer;
  };
  const Command commands[] = {{"GET", ""},   {"BLT", ""},    {"CHK", "y"},
                              {"RST", "no"}, {"RST", "YES"}, {"", ""}};
  for (const Command& command : commands) {
    const std::string label = "[" + command.word + "] " + command.answer;
    std::vector<std::string> steps;
    {
      const Board board;
      const Outcome clean = run(board, command.word, command.answer, 0);
      ASSERT_FALSE(clean.stopped) << label << "\n" << clean.transcript;
      steps = clean.steps;
    }
    ASSERT_GT(steps.size(), 2u) << label;
    for (std::size_t n = 1; n <= steps.size(); ++n) {
      SCOPED_TRACE(label + ", step " + std::to_string(n) + ": " + steps[n - 1]);
      const Board board;
      const std::size_t before = board.speeds();
      const Outcome failing = run(board, command.word, command.answer, static_cast<int>(n));
      if (failing.stopped) {
        std::string last = failing.transcript;
        while (!last.empty() && last.back() == '\n') last.pop_back();
        last = last.substr(last.rfind('\n') + 1);
        EXPECT_NE(std::find(kStopEndings.begin(), kStopEndings.end(), last), kStopEndings.end())
            << failing.transcript;
      }
      // The one step that failed is the reason told: on this board no other call fails but
      // those that find no file or make an existing directory, and their reasons must not
      // stand in for the failing step's.
      for (const std::string& line : failing.errors) {
        for (const int stale : {ENOENT, EEXIST}) {
          EXPECT_FALSE(line.ends_with(": " + platform::error_text(stale))) << line;
        }
      }
      const bool deleted = failing.transcript.find(test::kResetDeleted) != std::string::npos;
      if (deleted) {
        EXPECT_FALSE(fs::exists(board.work / "SPEEDATA.TXT"));
      } else {
        EXPECT_GE(board.speeds(), before) << failing.transcript;
      }
    }
  }
}

}  // namespace
}  // namespace qlx
