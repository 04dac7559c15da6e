// GET with log marks, killed or cut off by a loss of power before each change it makes, in
// turn, and the next GET after the restart: no logon is lost and none is counted twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "collect/collect.hpp"
#include "support/power_loss_files.hpp"
#include "support/scratch.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

using test::PowerLossFileSystem;

Configuration board() {
  Configuration config;
  config.log_file.fill("-");
  config.log_file[0] = "CALLS1.LOG";
  config.log_file[2] = "CALLS2.LOG";
  return config;
}

// Lines of logons, each with a speed of its own: `first` to `first + count - 1`.
std::string logons(int first, int count) {
  std::string lines;
  for (int speed = first; speed < first + count; ++speed) {
    lines += "12:34:56 Login: Caller at " + std::to_string(speed) + " bps\r\n";
    lines += "12:35:00 Caller left\r\n";
  }
  return lines;
}

// One GET; false when it stopped.
bool get(PowerLossFileSystem& files) {
  test::TestRun t({}, files);
  t.run.options.log_marks = true;
  try {
    collect_speeds(t.run, board(), {{"no configuration"}, {}});
  } catch (const ProgramEnd&) {
    return false;
  }
  return true;
}

// How often each line of SPEEDATA.TXT is there.
std::map<std::string, int> counted(const PowerLossFileSystem& files) {
  std::map<std::string, int> counts;
  const std::string data = files.get("SPEEDATA.TXT").value_or("");
  for (std::size_t start = 0; start < data.size();) {
    const std::size_t end = data.find("\r\n", start);
    if (end == std::string::npos) {
      ++counts["<cut short> " + data.substr(start)];
      break;
    }
    ++counts[data.substr(start, end - start)];
    start = end + 2;
  }
  return counts;
}

std::map<std::string, int> once_each(std::vector<int> speeds) {
  std::map<std::string, int> counts;
  for (const int speed : speeds) counts[std::to_string(speed)] = 1;
  return counts;
}

// A board's logs, and SPEEDATA.TXT if `old_board`; for an old board its first night has
// made the marks, and the logons of the second night follow, a last line still being
// written among them.
void prepare(PowerLossFileSystem& files, bool old_board) {
  files.put("CALLS1.LOG", logons(1000, 5));
  files.put("CALLS2.LOG", logons(2000, 5));
  if (!old_board) return;
  files.put("SPEEDATA.TXT", "300\r\n");
  ASSERT_TRUE(get(files));
  files.append("CALLS1.LOG", logons(1005, 5) + "12:59:00 Login: Still writing at 1099");
  files.append("CALLS2.LOG", logons(2005, 5));
}

TEST(PowerLoss, KilledOrCutOffAtEachChangeGetLosesNoLogonAndCountsNoneTwice) {
  const test::ScratchDirectory dir;  // for the lock of the work directory
  const test::CurrentDirectory here(dir.path());
  // The first night of a new board, which makes SPEEDATA.TXT and the marks, and a later
  // night that reads on from the marks.
  for (const bool old_board : {false, true}) {
    SCOPED_TRACE(old_board ? "a later night" : "the first night");
    std::vector<int> all;
    if (old_board) all.push_back(300);
    for (int i = 0; i < (old_board ? 10 : 5); ++i) all.insert(all.end(), {1000 + i, 2000 + i});
    const std::map<std::string, int> expected = once_each(all);

    PowerLossFileSystem clean;
    prepare(clean, old_board);
    const int before = clean.changes();
    ASSERT_TRUE(get(clean));
    ASSERT_EQ(counted(clean), expected);
    const int night = clean.changes() - before;
    ASSERT_GT(night, 10);

    for (int nth = 1; nth <= 2 * night; ++nth) {
      const bool killed = nth > night;
      const int at = killed ? nth - night : nth;
      SCOPED_TRACE(std::string(killed ? "killed" : "power lost") + " before change " +
                   std::to_string(at) + " of " + std::to_string(night));
      PowerLossFileSystem files;
      prepare(files, old_board);
      if (killed) {
        files.kill_at(at);
      } else {
        files.lose_power_at(at);
      }
      get(files);
      ASSERT_TRUE(files.power_lost());
      files.restart();
      EXPECT_TRUE(get(files));
      EXPECT_EQ(counted(files), expected);
      // And the night after adds nothing.
      EXPECT_TRUE(get(files));
      EXPECT_EQ(counted(files), expected);
    }
  }
}

}  // namespace
}  // namespace qlx
