// GET run as the board's maintenance job runs it: the built program on a scratch drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::board_lines;
using test::console_lines;
using test::kConfigurationStopLines;
using test::kGetReportLines;
using test::ScratchDrive;

// Builds what the console shows ahead of one log's marks. The name goes in as given, so a caller
// that expects a long name on a line of its own puts "\n" in front of it.
std::string header(const std::string& name) {
  return "\n\n Scanning for possible login-data in file: " + name +
         "\n s=speed detected and l=local detected\n\n";
}

// The version line closes the filter's part and the closing lines come after it. A run that stops
// while filtering shows no such ending, so a test of a stop has to spell out its own text.
std::string filter_lines(const std::string& marks) {
  return "\n\n Removing invalid speeds from temporary file\n s=speed ok and d=deleted\n\n" + marks +
         "\n\n" + test::kVersionLine + "\n";
}

// The console of a run over logs (name and marks of each) whose filter shows `marks`.
std::string transcript(const std::vector<std::pair<std::string, std::string>>& logs,
                       const std::string& marks,
                       const std::vector<std::string>& closing = {test::kAllAdded}) {
  // The parts stand in the order the run writes them: report lines, then a header and marks for
  // each log, then the filter once over the speeds of all logs together, then the closing lines. A
  // log that yields nothing still needs an entry with empty marks, because its header is shown.
  std::string text = kGetReportLines;
  for (const auto& [name, log_marks] : logs) text += header(name) + log_marks;
  return text + filter_lines(marks) + console_lines(closing);
}

// A board whose first log slot is CALLS1.LOG and every other slot switched off.
std::vector<std::string> one_log_board() {
  // Indexes count the configuration's lines from 0: lines[6] is the first log slot and the other
  // slots follow it. Tests that switch off the last used slot set lines[6] to "-".
  std::vector<std::string> lines = board_lines();
  lines[7] = "-";
  return lines;
}

// One log and the three places where its effect shows. The two mark strings can differ in length:
// a local logon is marked "l" while scanning but gets no mark from the filter, although it reaches
// SPEEDATA.TXT.
struct LogCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest demands of parameter names.
  const char* name;
  // A std::string and not a C string, since one case holds a NUL byte and gives its length of 25
  // explicitly; without that length the text would end at the NUL.
  std::string log;
  std::string marks;     // while scanning
  std::string filtered;  // while filtering
  std::string speedata;  // SPEEDATA.TXT afterwards
};

// Names a case in the test listing.
void PrintTo(const LogCase& c, std::ostream* out) {
  *out << c.name;
}

class LogonForms : public ::testing::TestWithParam<LogCase> {};

// Each case gets a fresh drive, so SPEEDATA.TXT holds just what this log gave. The whole console
// text is compared, which also pins the line breaks between the parts.
TEST_P(LogonForms, GiveTheirSpeedsAndMarks) {
  const LogCase& c = GetParam();
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", c.log);
  const auto result = drive.run({"GET"});
  EXPECT_EQ(result.output, transcript({{"CALLS1.LOG", c.marks}}, c.filtered));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), c.speedata);
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
  EXPECT_EQ(result.status, 0);
}

// The speed is the run of digits behind the first nine characters, with everything else left out:
// "12:34:56 Node 1 Login: Bo 300" gives 1 and 300 joined, 1300, while Node 2 with 14400 gives
// 214400, six digits, which the filter deletes. The filter goes by length: 0, 99 and 115200 are
// deleted, 300, 2400 and 14400 stay, and 10000000 stays too because its text is 1E+07, five
// characters. Outside quotes a comma ends the item, so in "Login: Lee, Ann 2400" the number falls
// into an item without "Login:" and the first item has no digits left.
const LogCase kLogCases[] = {
    {"speed_after_time_and_name", "12:34:56 Login: Ann Lee 2400\r\n", "s", "s", "2400\r\n"},
    {"both_texts_is_local", "12:34:56 Login: Sysop (local)\r\n", "l", "", "local\r\n"},
    {"local_without_login", "12:34:56 Sysop at the (local) console\r\n", "l", "", "local\r\n"},
    {"letter_case_counts",
     "12:34:56 login: Ann 2400\r\n12:34:56 LOGIN: Ann 2400\r\n12:34:56 Sysop (LOCAL)\r\n", "", "",
     ""},
    {"first_hour_after_midnight_kept", "00:15:00 Login: Owl 9600\r\n12:34:00 Login: Ann 2400\r\n",
     "ss", "ss", "9600\r\n2400\r\n"},
    {"leading_letter_dropped", "Login: Ann 2400\r\n", "", "", ""},
    {"other_fields_joined", "12:34:56 Node 1 Login: Bo 300\r\n12:34:56 Node 2 Login: Bo 14400\r\n",
     "ss", "sd", "1300\r\n"},
    {"digits_only_in_the_first_nine", "12:34:56 Login: Ann Lee\r\n", "s", "d", ""},
    {"leading_zeros_of_the_run_go", "12:34:56 Login: x 0 2 4 0 0\r\n", "s", "s", "2400\r\n"},
    {"comma_cuts_the_item",
     "12:34:56 Login: Lee, Ann 2400\r\n12:34:56 Login: Ann 9600, from Oslo\r\n", "ss", "ds",
     "9600\r\n"},
    {"short_line", "7 Login:\r\n", "s", "d", ""},
    {"end_of_file_mark",
     "12:34:56 Login: A 2400\r\n\x1a"
     "12:34:56 Login: B 9600\r\n",
     "s", "s", "2400\r\n"},
    {"last_line_without_line_end", "12:34:56 Login: A 2400\r\n12:35:00 Login: B 9600", "ss", "ss",
     "2400\r\n9600\r\n"},
    {"lf_line_ends", "12:34:56 Login: A 2400\n12:35:00 Login: B 9600\n", "ss", "ss",
     "2400\r\n9600\r\n"},
    {"blanks_and_tabs_around", "  \t12:34:56 Login: A 2400  \r\n", "s", "s", "2400\r\n"},
    {"nul_byte_dropped", std::string("12:34:56 Lo\0gin: A 2400\r\n", 25), "s", "s", "2400\r\n"},
    {"quoted_line_keeps_its_comma", "\"12:34:56 Login: A, 2400\"\r\n", "s", "s", "2400\r\n"},
    {"line_longer_than_the_read_buffer",
     "12:34:56 Login: " + std::string(100000, 'z') + " 14400\r\n12:35:00 Login: B 300\r\n", "ss",
     "ss", "14400\r\n300\r\n"},
    {"run_beyond_the_32_bit_range", "12:34:56 Login: " + std::string(60, '9') + "\r\n", "s", "d",
     ""},
    {"keep_and_drop_by_length",
     "12:34:56 Login: 0\r\n12:34:56 Login: 99\r\n12:34:56 Login: 300\r\n"
     "12:34:56 Login: 2400\r\n12:34:56 Login: 14400\r\n12:34:56 Login: 115200\r\n"
     "12:34:56 Login: 10000000\r\n12:34:56 Login: 12345678\r\n",
     "ssssssss", "ddsssdsd", "300\r\n2400\r\n14400\r\n1E+07\r\n"},
};

// The generator names the tests after the cases, so a single case can be run by a filter on its
// name.
INSTANTIATE_TEST_SUITE_P(Cases, LogonForms, ::testing::ValuesIn(kLogCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Get, ShowsEachLogAndCarriesOnTheBoardsSpeeds) {
  const ScratchDrive drive;
  drive.configure(board_lines());
  drive.put("CALLS1.LOG",
            "12:34:56 Login: Ann Lee 2400\r\n12:40:00 Login: Sysop (local)\r\n"
            "12:50:00 Ann Lee logged off\r\n00:15:00 Login: Owl 9600\r\n");
  drive.put("CALLS2.LOG", "13:00:00 Login: Bo 14400\r\n13:05:00 Login: Cy 115200\r\n");
  const auto result = drive.run({"GET"});
  // Five speeds are found but the filter shows four marks: 2400, 9600 and 14400 give "s", 115200
  // gives "d", and local passes without a mark.
  EXPECT_EQ(result.output, transcript({{"CALLS1.LOG", "sls"}, {"CALLS2.LOG", "ss"}}, "sssd"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\nlocal\r\n9600\r\n14400\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));

  // A second run on the same logs adds their speeds again.
  EXPECT_EQ(drive.run({"GET"}).output, result.output);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"),
            "2400\r\nlocal\r\n9600\r\n14400\r\n2400\r\nlocal\r\n9600\r\n14400\r\n");
}

// Only a slot that begins with "-" is passed over without a header, be it "-" alone or
// "-CALLS1.LOG". An empty slot and a missing file still get their headers, and a log named in two
// slots is read twice, so its 2400 counts twice.
TEST(Get, SlotsSwitchedOffEmptyMissingAndRepeated) {
  const ScratchDrive drive;
  std::vector<std::string> lines = board_lines();
  lines[6] = "-";
  lines[7] = "";
  lines[8] = "MISSING.LOG";
  lines[9] = "-CALLS1.LOG";
  lines[10] = "calls/calls1.log";
  lines[11] = "calls/calls1.log";
  lines[14] = "calls/thirty-eight-characters/call.log";
  drive.configure(lines);
  fs::create_directories(drive.work() / "calls" / "thirty-eight-characters");
  drive.put("calls/calls1.log", "12:34:56 Login: Ann 2400\r\n");
  drive.put("calls/thirty-eight-characters/call.log", "12:34:56 Login: Bo 9600\r\n");
  const auto result = drive.run({"GET"});
  // Headers show names in capitals, though the files were put on the drive in small letters. The
  // header's text before the name takes 43 columns, so 38 characters make 81, one more than the
  // console's 80, and the name moves to the next line.
  const std::string long_name = "CALLS/THIRTY-EIGHT-CHARACTERS/CALL.LOG";
  ASSERT_EQ(long_name.size(), 38u);
  std::string expected = transcript({{"", ""},
                                     {"MISSING.LOG", ""},
                                     {"CALLS/CALLS1.LOG", "s"},
                                     {"CALLS/CALLS1.LOG", "s"},
                                     {"\n" + long_name, "s"}},
                                    "sss");
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n2400\r\n9600\r\n");
}

// The other side of that limit: 43 columns and a name of 37 characters fill the 80 exactly, so no
// line break goes before the name. The log does not exist, which leaves the marks empty.
TEST(Get, ANameThatFitsStaysOnTheHeaderLine) {
  const ScratchDrive drive;
  std::vector<std::string> lines = one_log_board();
  lines[6] = "calls/thirty-seven-characters/cal.log";
  drive.configure(lines);
  const auto result = drive.run({"GET"});
  EXPECT_EQ(result.output, transcript({{"CALLS/THIRTY-SEVEN-CHARACTERS/CAL.LOG", ""}}, ""));
}

TEST(Get, MarksRunOnAlongTheConsoleLine) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  std::string log;
  // Even turns log 99 and odd turns 2400. Scanning marks both "s", since length is judged by the
  // filter alone, which then shows "d" and "s" in turn.
  for (int i = 0; i < 100; ++i)
    log += "12:34:56 Login: Ann " + std::string(i % 2 ? "2400" : "99") + "\r\n";
  drive.put("CALLS1.LOG", log);
  std::string filtered;
  for (int i = 0; i < 100; ++i) filtered += i % 2 ? "s" : "d";
  const auto result = drive.run({"GET"});
  // Both rows of 100 marks break after the 80th, at the console's width, and leave 20 for the next
  // line.
  EXPECT_EQ(result.output,
            transcript({{"CALLS1.LOG", std::string(80, 's') + "\n" + std::string(20, 's')}},
                       filtered.substr(0, 80) + "\n" + filtered.substr(80)));
}

TEST(Get, NoLogonFoundCreatesAnEmptyFileOrLeavesItAsItWas) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Nothing happened\r\n");
  const std::string expected = transcript({{"CALLS1.LOG", ""}}, "");
  EXPECT_EQ(drive.run({"GET"}).output, expected);
  EXPECT_TRUE(drive.has("SPEEDATA.TXT"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "");
  // The second run starts from a file with content, to show that an append of nothing does not
  // empty it.
  drive.put("SPEEDATA.TXT", "2400\r\n");
  EXPECT_EQ(drive.run({"GET"}).output, expected);
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n");
}

TEST(Get, AppendsAfterALastLineWithoutLineEndAndFromAnEndOfFileMark) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Login: Ann 9600\r\n");
  drive.put("SPEEDATA.TXT", "2400");
  drive.run({"GET"});
  // The append puts no line end of its own before the new speeds, so a last line left open runs
  // together with the first of them: 2400 and 9600 become 24009600.
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "24009600\r\n");
  drive.put("SPEEDATA.TXT", "2400\r\n\x1a");
  drive.run({"GET"});
  // The end-of-file mark is overwritten and not kept in front of the new speeds, where a reader
  // that stops at the mark would miss them.
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n9600\r\n");
}

TEST(Get, ALeftOverTemporaryFileIsCarriedOnBeforeTheNewSpeeds) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Login: Ann 2400\r\n");
  drive.put("TMPSPEED.DAT", "9600\r\nlocal\r\n99\r\n");
  const auto result = drive.run({"GET"});
  // The filter reads the left-over speeds first: 9600 gives "s", local no mark, 99 "d", and then
  // the new 2400 gives "s". What was left over is filtered like any new speed.
  EXPECT_EQ(result.output, transcript({{"CALLS1.LOG", "s"}}, "sds"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "9600\r\nlocal\r\n2400\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

TEST(Get, WithEverySlotSwitchedOffOnlyTheLeftOverSpeedsMove) {
  const ScratchDrive drive;
  std::vector<std::string> lines = one_log_board();
  lines[6] = "-";
  drive.configure(lines);
  drive.put("TMPSPEED.DAT", "14400\r\n");
  const auto result = drive.run({"GET"});
  EXPECT_EQ(result.output, transcript({}, "s"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "14400\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

// With no slot used no log is scanned, and the filter's first failing step ends the
// program as a configuration that cannot be read does; the speeds stay in TMPSPEED.DAT.
TEST(Get, WithEverySlotSwitchedOffAFailureEndsAsAConfigurationThatCannotBeRead) {
  const ScratchDrive drive;
  std::vector<std::string> lines = one_log_board();
  lines[6] = "-";
  drive.configure(lines);
  drive.put("TMPSPEED.DAT", "14400\r\n");
  // A directory under the file's name cannot be opened for appending, which makes this step fail
  // whatever rights the test runs with.
  fs::create_directory(drive.work() / "SPEEDATA.TXT");
  const auto result = drive.run({"GET"});
  // No marks and no version line of the filter come before the stop lines, so filter_lines does
  // not fit here.
  EXPECT_EQ(result.output, kGetReportLines +
                               "\n\n Removing invalid speeds from temporary file\n"
                               " s=speed ok and d=deleted\n\n" +
                               kConfigurationStopLines);
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "14400\r\n");
  EXPECT_TRUE(fs::is_directory(drive.work() / "SPEEDATA.TXT"));
  // The stop also ends with status 0, so a job that calls the program can tell it from success by
  // the console text but not by the status.
  EXPECT_EQ(result.status, 0);
}

TEST(Get, WithoutConfigurationTheRunEndsBeforeAnyScan) {
  const ScratchDrive drive;
  const auto result = drive.run({"GET"});
  // Not even the report lines appear, because the configuration is read before GET writes them.
  EXPECT_EQ(result.output, kConfigurationStopLines);
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

TEST(Get, ATemporaryFileThatCannotBeOpenedEndsTheRunAsAConfigurationThatCannotBeRead) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Login: Ann 2400\r\n");
  fs::create_directory(drive.work() / "TMPSPEED.DAT");
  const auto result = drive.run({"GET"});
  // Here the report lines do appear, but no log header: TMPSPEED.DAT is opened before the first
  // scan, so the logon in CALLS1.LOG is not touched.
  EXPECT_EQ(result.output, kGetReportLines + kConfigurationStopLines);
  EXPECT_FALSE(drive.has("SPEEDATA.TXT"));
}

// When SPEEDATA.TXT cannot take the speeds, it keeps what it held, the speeds stay in
// TMPSPEED.DAT and the operator is told so; the next run adds them.
TEST(Get, ASpeedDataFileThatCannotBeOpenedKeepsTheSpeedsForTheNextRun) {
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Login: Ann 2400\r\n12:40:00 Login: Sysop (local)\r\n");
  drive.put("TMPSPEED.DAT", "9600\r\n");
  fs::create_directory(drive.work() / "SPEEDATA.TXT");
  const auto result = drive.run({"GET"});
  EXPECT_EQ(result.output,
            transcript({{"CALLS1.LOG", "sl"}}, "ss", {test::kLeftAsItWas, test::kKeptForNextRun}));
  // The speeds are kept in the order they came, the left-over 9600 ahead of those from the log.
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "9600\r\n2400\r\nlocal\r\n");
  EXPECT_TRUE(fs::is_empty(drive.work() / "SPEEDATA.TXT"));
  EXPECT_EQ(result.status, 0);

  // fs::remove deletes a directory only when it is empty, as was checked above.
  fs::remove(drive.work() / "SPEEDATA.TXT");
  drive.put("SPEEDATA.TXT", "300\r\n");
  std::vector<std::string> lines = one_log_board();
  // With the slot left on, this run would read the same log again and add its two logons a second
  // time, next to those kept in TMPSPEED.DAT.
  lines[6] = "-";
  drive.configure(lines);
  EXPECT_EQ(drive.run({"GET"}).output, transcript({}, "ss"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "300\r\n9600\r\n2400\r\nlocal\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

// A SPEEDATA.TXT that leads to a device (a full disk's, say) is no file to keep speeds in:
// it is left as it was, and the speeds wait for the next run.
TEST(Get, ASpeedDataFileThatIsADeviceKeepsTheSpeedsForTheNextRun) {
  QLX_POSIX_PROGRAM_ONLY("/dev/full is a POSIX device");
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const ScratchDrive drive;
  drive.configure(one_log_board());
  drive.put("CALLS1.LOG", "12:34:56 Login: Ann 2400\r\n12:35:00 Login: Bo 14400\r\n");
  fs::create_symlink("/dev/full", drive.work() / "SPEEDATA.TXT");
  const auto result = drive.run({"GET"});
  EXPECT_EQ(result.output,
            transcript({{"CALLS1.LOG", "ss"}}, "ss", {test::kLeftAsItWas, test::kKeptForNextRun}));
  // The message names the kind of file, so the refusal comes from looking at what the link leads
  // to and not from a write that met a full disk.
  EXPECT_EQ(result.errors, "qlx_morv: cannot write " + (drive.work() / "SPEEDATA.TXT").string() +
                               ": it is a character device, not a file\n");
  EXPECT_EQ(drive.get("TMPSPEED.DAT"), "2400\r\n14400\r\n");
  // The link must still be a link: the run has neither deleted it nor put a regular file in its
  // place.
  EXPECT_TRUE(fs::is_symlink(drive.work() / "SPEEDATA.TXT"));
  EXPECT_EQ(result.status, 0);

  // Removes the link itself and not the device behind it.
  fs::remove(drive.work() / "SPEEDATA.TXT");
  // Replaces the whole log, so the 2400 and 14400 added by the next run can come only from
  // TMPSPEED.DAT and just the 9600 from the scan.
  drive.put("CALLS1.LOG", "13:00:00 Login: Cy 9600\r\n");
  EXPECT_EQ(drive.run({"GET"}).output, transcript({{"CALLS1.LOG", "s"}}, "sss"));
  EXPECT_EQ(drive.get("SPEEDATA.TXT"), "2400\r\n14400\r\n9600\r\n");
  EXPECT_FALSE(drive.has("TMPSPEED.DAT"));
}

}  // namespace
}  // namespace qlx
