// What a board that runs for years gets, which 32 bits do not hold: logs, their marks and
// SPEEDATA.TXT past 4 GiB, and dates after 2038. A 32-bit system (armhf) must take them as a
// 64-bit one does. The large files are sparse, so they take a few blocks of the disk; where
// the file system of the scratch directory cannot hold them so, the tests say so and skip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "collect/log_marks.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

constexpr std::uintmax_t kFourGiB = std::uintmax_t{1} << 32;

using test::logons;
using test::speeds;

// Writes `bytes` into `path` at `offset`, the file made when it is missing; a file that
// grows past its end so is sparse in between.
void write_at(const fs::path& path, std::uintmax_t offset, const std::string& bytes) {
  if (!fs::exists(path)) test::write_file(path, "");
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path << " at " << offset;
}

void append(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

// The `count` bytes of `path` from `offset` on, never the whole file.
std::string bytes_at(const fs::path& path, std::uintmax_t offset, std::size_t count) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(count, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// Why the scratch drive cannot hold a sparse file past 4 GiB, empty when it can: a probe
// is made and removed.
std::string sparse_problem(const ScratchDrive& drive) {
  const fs::path probe = drive.work() / "SPARSE.PRB";
  std::error_code error;
  test::write_file(probe, "");
  fs::resize_file(probe, kFourGiB + 4096, error);
  struct stat status {};
  const bool sparse = !error && ::stat(probe.c_str(), &status) == 0 &&
                      static_cast<std::uintmax_t>(status.st_blocks) * 512 < (64u << 20);
  fs::remove(probe);
  if (error) {
    return "the file system of " + drive.root() + " holds no file past 4 GiB (" + error.message() +
           ")";
  }
  if (!sparse) return "the file system of " + drive.root() + " keeps no sparse files";
  return "";
}

#define QLX_NEEDS_SPARSE_FILES(drive)                                                          \
  do {                                                                                         \
    if (const std::string problem = sparse_problem(drive); !problem.empty()) {                 \
      GTEST_SKIP() << problem << ", and this test needs a file past 4 GiB that takes no room"; \
    }                                                                                          \
  } while (false)

void configure_one_log(const ScratchDrive& drive) {
  std::vector<std::string> lines = test::board_lines();
  lines[7] = "-";  // CALLS1.LOG alone
  drive.configure(lines);
}

test::BinaryResult get(const ScratchDrive& drive, bool marks) {
  std::vector<std::string> env = {"QLX_EXIT_STATUS=1"};
  if (marks) env.emplace_back("QLX_LOG_MARKS=1");
  return drive.run_with({"GET"}, env);
}

std::optional<LogMark> mark_of_first_log(const ScratchDrive& drive) {
  const std::optional<LogMarks> marks = parse_marks(drive.get("LOGMARKS.DAT")).marks;
  if (!marks || marks->empty()) return std::nullopt;
  return marks->front();
}

// A log of years: logons at its start, then a stretch of 4 GiB that was never written (the
// sparse hole), then logons across the 4 GiB line and past it. A GET that read it from its
// start would spend half a minute on the hole, and many minutes under an emulator, so the
// test begins with the mark that GET leaves once it has taken the log up to the line end
// just before the 4 GiB line: the first GET reads on from there, across the line; the
// second reads from a mark past it.
TEST(PastFourGiB, LogMarksReadOnAcrossAndBeyondIt) {
  const ScratchDrive drive;
  QLX_NEEDS_SPARSE_FILES(drive);
  configure_one_log(drive);
  const fs::path log = drive.work() / "CALLS1.LOG";
  const std::string start = logons(1000, 1019);  // more than a fingerprint's bytes
  ASSERT_GT(start.size(), kFingerprintBytes);
  const std::uintmax_t marked = kFourGiB - 2048;  // the end of a whole line
  const std::string across = logons(2000, 2049);  // about 4 KiB, over the 4 GiB line
  write_at(log, 0, start);
  write_at(log, marked - 2, "\r\n");
  write_at(log, marked, across);
  const Fingerprint before_mark =
      fingerprint_of(bytes_at(log, marked - kFingerprintBytes, kFingerprintBytes));
  const LogMarks marks = {LogMark{log.string(), marked,
                                  fingerprint_of(start.substr(0, kFingerprintBytes)), before_mark,
                                  marked, before_mark}};
  drive.put("LOGMARKS.DAT", marks_text(marks));

  struct Night {
    const char* what;
    std::string written;  // what the board wrote to the log since the night before
    std::string speed_data;
  };
  const Night nights[] = {
      {"across the 4 GiB line", "", speeds(2000, 2049)},
      {"from a mark past it", logons(2050, 2059), speeds(2000, 2059)},
      {"and nothing new", "", speeds(2000, 2059)},
  };
  for (const Night& night : nights) {
    SCOPED_TRACE(night.what);
    append(log, night.written);
    const auto result = get(drive, true);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded})));
    EXPECT_EQ(drive.get("SPEEDATA.TXT"), night.speed_data);
    const std::optional<LogMark> mark = mark_of_first_log(drive);
    ASSERT_TRUE(mark.has_value()) << drive.get("LOGMARKS.DAT");
    EXPECT_EQ(mark->offset, fs::file_size(log));
    EXPECT_GT(mark->offset, kFourGiB);
  }
}

// SPEEDATA.TXT of years, past 4 GiB: GET adds its speeds at its end, with log marks and
// without; and a move that a killed GET left half done is cut back to a length past 4 GiB
// before the speeds are added once.
TEST(PastFourGiB, SpeedDataTakesTheSpeedsAtItsEnd) {
  const std::string last = "9600\r\n";
  const std::uintmax_t size = kFourGiB + 4096;  // SPEEDATA.TXT before the GET
  const std::string values = "14400\r\nlocal\r\n";
  struct Case {
    const char* name;
    bool marks;
    std::string log;        // CALLS1.LOG
    std::string moved;      // what a killed GET had moved into SPEEDATA.TXT already
    std::string temporary;  // TMPSPEED.DAT it left
    std::string record;     // TMPSPEED.MOV it left
    std::string added;      // what SPEEDATA.TXT gets at its end
  };
  const Case cases[] = {
      {"with log marks", true, logons(3000, 3004), "", "", "", speeds(3000, 3004)},
      {"without log marks", false, logons(3000, 3004), "", "", "", speeds(3000, 3004)},
      {"a move left half done", false, "", "14400\r\nlo", values,
       std::to_string(size) + " " + std::to_string(values.size()) + "\r\n", values},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDrive drive;
    QLX_NEEDS_SPARSE_FILES(drive);
    configure_one_log(drive);
    const fs::path speed_data = drive.work() / "SPEEDATA.TXT";
    write_at(speed_data, 0, "2400\r\n");
    write_at(speed_data, size - last.size(), last + c.moved);
    drive.put("CALLS1.LOG", c.log);
    if (!c.temporary.empty()) drive.put("TMPSPEED.DAT", c.temporary);
    if (!c.record.empty()) drive.put("TMPSPEED.MOV", c.record);
    const auto result = get(drive, c.marks);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(result.output.ends_with(test::console_lines({test::kAllAdded})));
    EXPECT_EQ(fs::file_size(speed_data), size + c.added.size());
    EXPECT_EQ(bytes_at(speed_data, size - last.size(), last.size() + c.added.size() + 1),
              last + c.added);
    EXPECT_EQ(bytes_at(speed_data, 0, 6), "2400\r\n");
    EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
    EXPECT_FALSE(drive.has("TMPSPEED.MOV"));
  }
}

// The dates of CHK's report after 2038, when a 32-bit count of seconds has run out: on the
// day after the leap day of 2040, and at the last minute of 2099.
TEST(PastTheYear2038, TheReportTellsTheDate) {
  QLX_NEEDS_TOOL("faketime");
  const struct {
    const char* time;
    const char* shown;
  } moments[] = {
      {"2040-03-01 00:00:10", "01.03.2040 - 00:00"},
      {"2099-12-31 23:59:20", "31.12.2099 - 23:59"},
  };
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.time);
    const test::ScratchDirectory dir;
    test::write_file(dir.path() / "INI_MORV.TXT", test::crlf_lines(test::board_lines()));
    test::write_file(dir.path() / "SPEEDATA.CHK", "2400\r\n123\r\n");
    test::BinaryOptions options;
    options.directory = dir.path().string();
    options.input = "n\n";
    options.time = moment.time;
    const auto result = test::run_binary({"CHK"}, options);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_NE(test::read_file(dir.path() / "SPEEDATA.ERR")
                  .find(std::string(" 1 errors found in your SPEEDATA.TXT ") + moment.shown),
              std::string::npos)
        << test::read_file(dir.path() / "SPEEDATA.ERR");
  }
}

}  // namespace
}  // namespace qlx
