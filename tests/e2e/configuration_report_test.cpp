// qlx_morv --config: the configuration as the commands read it, its warnings and its exit
// status, and that it makes and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/configuration.hpp"
#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDrive;

const std::string kNoWarnings = " No warnings: every item looks like what its place holds.\n";

// The lines of the example board's configuration, as the file has them.
std::vector<std::string> example_lines() {
  std::vector<std::string> lines;
  const std::string text = test::read_file(fs::path(QLX_EXAMPLE_BOARD) / "INI_MORV.TXT");
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The example board on a scratch drive, as its nightly job finds it: the configuration in
// QLX_PROG, the logs in BOARD beside it.
void lay_out_example_board(const ScratchDrive& drive, const std::vector<std::string>& lines) {
  fs::create_directories(fs::path(drive.root()) / "BOARD");
  for (const auto& entry : fs::directory_iterator(QLX_EXAMPLE_BOARD)) {
    if (entry.path().extension() == ".LOG") {
      fs::copy_file(entry.path(), fs::path(drive.root()) / "BOARD" / entry.path().filename());
    }
  }
  drive.put("INI_MORV.TXT", test::crlf_lines(lines));
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    files[name] = entry.is_regular_file() ? test::read_file(entry.path()) : "(folder)";
  }
  return files;
}

// The warnings of the report: each line from " - " on, with the lines it flows into.
std::vector<std::string> warnings_of(const std::string& output) {
  std::vector<std::string> warnings;
  std::size_t at = output.find("\n - ");
  while (at != std::string::npos) {
    const std::size_t next = output.find("\n - ", at + 1);
    std::string warning = output.substr(at + 4, next == std::string::npos ? next : next - at - 4);
    // The lines it flows into, joined again.
    for (std::size_t wrap; (wrap = warning.find("\n   ")) != std::string::npos;) {
      warning.replace(wrap, 4, " ");
    }
    if (!warning.empty() && warning.back() == '\n') warning.pop_back();
    warnings.push_back(warning);
    at = next;
  }
  return warnings;
}

// Each configuration with the warnings it gets (each by its beginning) and its exit status,
// which is the same with and without QLX_EXIT_STATUS.
TEST(ConfigurationReport, WarningsAndExitStatusOfEachConfiguration) {
  struct Row {
    const char* name;
    void (*change)(std::vector<std::string>& lines);  // of the example board's lines
    std::vector<std::string> warnings;
    int status;
    bool all = true;  // the warnings named are all; else a shifted file has more behind them
  };
  const Row rows[] = {
      {"example_board", [](std::vector<std::string>&) {}, {}, 0},
      {"unquoted_comma",
       [](std::vector<std::string>& lines) { lines[0] = "Dec. 30th, 2026"; },
       {"Line 1 holds items 1 and 2 (since_text and board_name): a comma ends an item, unless "
        "the text is between double quotes. Every item behind them stands one place on",
        "Line 2 holds items 3 to 5 (spacer_rows to text_colour)",
        "Item 3 (spacer_rows) is \"Night, which is no number: it reads as 0.",
        "Item 5 (text_colour) is Kiel\", which is not ANSI colour parameters closed by m",
        "Item 6 (back_colour) is 1, which is not ANSI colour parameters closed by m",
        "Item 7 (log_file 1): the log ",
        "Item 8 (log_file 2) is 1;33;44m, which looks like a colour, not a file name",
        "Item 8 (log_file 2): the log ",
        "Item 9 (log_file 3) is 44m, which looks like a colour, not a file name",
        "Item 9 (log_file 3): the log "},
       2,
       false},
      {"long_name",
       [](std::vector<std::string>& lines) { lines[1] = "The Night Harbour Mailboxes"; },
       {"Item 2 (board_name) is 27 characters long: the summary row of the bulletins breaks "
        "from 10 logons on (when local or another speed of 5 characters is the most used). At "
        "most 21 characters hold up to 9999999 logons."},
       2},
      {"long_name_and_since_text",
       [](std::vector<std::string>& lines) {
         lines[0] = "the first of December 2026";
         lines[1] = "\"Night Harbour, Kiel\"";
       },
       {"Item 1 (since_text) and item 2 (board_name) are 45 characters together, more than the "
        "43 that the title row of the bulletins holds before the version: the row breaks "
        "there."},
       2},
      {"text_colour_too_long_for_the_summary_row",
       [](std::vector<std::string>& lines) { lines[4] = "1;33;44;5;7;22;24;25;27m"; },
       {"Item 5 (text_colour) is 24 characters long: the summary row of the colour bulletin "
        "breaks whatever board_name and the number of logons"},
       2},
      {"colour_in_a_log_slot",
       [](std::vector<std::string>& lines) { lines[7] = "1;37;41M"; },
       {"Item 8 (log_file 2) is 1;37;41M, which looks like a colour, not a file name: is an item "
        "missing or split before it?",
        "Item 8 (log_file 2): the log "},
       2},
      {"speed_key_twice",
       [](std::vector<std::string>& lines) { lines[23] = "2400"; },
       {"Items 18 and 24 (speed_key 2 and speed_key 5) are all 2400: each of their rows counts "
        "its logons, and the summary counts them 2 times."},
       2},
      {"missing_bulletin_directory",
       [](std::vector<std::string>& lines) { lines[3] = "../BULLETINS/BULL3"; },
       {"Item 4 (bulletin_file): the directory "},
       2},
      {"bulletin_over_the_speed_data",
       [](std::vector<std::string>& lines) { lines[3] = "speedata.txt"; },
       {"Item 4 (bulletin_file) gives the bulletin "},
       2},
      {"spacer_rows_and_colours",
       [](std::vector<std::string>& lines) {
         lines[2] = "two";
         lines[5] = "44";
         lines[16] = "1;37m";
       },
       {"Item 3 (spacer_rows) is two, which is no number: it reads as 0.",
        "Item 6 (back_colour) is 44, which is not ANSI colour parameters closed by m, such as "
        "44m.",
        "Item 17 (speed_colour 1) is 1;37m, which is not ANSI colour parameters without m, such "
        "as 1;32."},
       2},
      {"text_behind_the_number",
       [](std::vector<std::string>& lines) { lines[2] = "1 row"; },
       {"Line 3 holds items 3 and 4 (spacer_rows and bulletin_file): a blank ends the number of "
        "item 3, and the text behind it is the next item. Every item behind them stands one "
        "place on, and the last items of the file are never read."},
       2,
       false},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = example_lines();
    ASSERT_EQ(lines.size(), 45u);
    row.change(lines);
    for (const bool exit_status : {false, true}) {
      const ScratchDrive drive;
      lay_out_example_board(drive, lines);
      const test::BinaryResult result =
          drive.run_with({"--config"}, {exit_status ? "QLX_EXIT_STATUS=1" : "QLX_EXIT_STATUS="});
      const std::string label = std::string(row.name) + (exit_status ? " with" : " without") +
                                " QLX_EXIT_STATUS\n" + result.output;
      EXPECT_EQ(result.status, row.status) << label;
      EXPECT_EQ(result.errors, "") << label;
      const std::vector<std::string> warnings = warnings_of(result.output);
      if (row.warnings.empty()) {
        EXPECT_TRUE(result.output.ends_with(kNoWarnings)) << label;
        continue;
      }
      EXPECT_NE(result.output.find("\n " + std::to_string(warnings.size()) + " warning"),
                std::string::npos)
          << label;
      // The warnings named come first, in their order.
      ASSERT_GE(warnings.size(), row.warnings.size()) << label;
      for (std::size_t i = 0; i < row.warnings.size(); ++i) {
        EXPECT_TRUE(warnings[i].starts_with(row.warnings[i]))
            << label << "\nwarning " << i + 1 << ": " << warnings[i];
      }
      if (row.all) {
        EXPECT_EQ(warnings.size(), row.warnings.size()) << label;
      }
    }
  }
}

// The starter configuration reads without a warning on a board laid out as it says, runs
// GET and BLT to a ready bulletin, and behind its 45 items has a note for each, in order.
TEST(ConfigurationReport, TheStarterConfigurationHasANoteOnEachItem) {
  const ScratchDrive drive;
  fs::create_directories(fs::path(drive.root()) / "BOARD");
  fs::copy_file(fs::path(QLX_EXAMPLE_BOARD) / "CALLS1.LOG",
                fs::path(drive.root()) / "BOARD" / "CALLS1.LOG");
  const std::string starter = test::read_file(QLX_STARTER_CONFIGURATION);
  drive.put("INI_MORV.TXT", starter);
  const test::BinaryResult report = drive.run({"--config"});
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_TRUE(report.output.ends_with(kNoWarnings)) << report.output;
  drive.run({"GET"});
  EXPECT_NE(drive.run({"BLT"}).output.find(test::kBulletinReady), std::string::npos);

  std::vector<std::string> lines;
  for (std::size_t start = 0; start < starter.size();) {
    const std::size_t end = starter.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF";
    lines.push_back(starter.substr(start, end - start));
    start = end + 2;
  }
  int next = 1;  // the item whose note comes next
  for (std::size_t line = 45; line < lines.size(); ++line) {
    if (!lines[line].starts_with("item ")) continue;
    EXPECT_TRUE(
        lines[line].starts_with("item " + std::to_string(next) + ", " + item_name(next) + ": "))
        << lines[line];
    ++next;
  }
  EXPECT_EQ(next, 46) << "a note for each of the 45 items";
}

// A configuration that cannot be read is the stop that every command makes, exit status
// 1 with QLX_EXIT_STATUS and without; standard error names the starter configuration.
TEST(ConfigurationReport, AConfigurationThatCannotBeReadEndsWithStatus1) {
  struct Row {
    const char* name;
    int items;  // of the example board's, -1 for no file
  };
  for (const Row row : {Row{"missing_file", -1}, Row{"44_items", 44}}) {
    for (const bool exit_status : {false, true}) {
      const ScratchDrive drive;
      std::vector<std::string> lines = example_lines();
      lines.resize(row.items < 0 ? 45 : static_cast<std::size_t>(row.items));
      lay_out_example_board(drive, lines);
      if (row.items < 0) fs::remove(drive.work() / "INI_MORV.TXT");
      const test::BinaryResult result =
          drive.run_with({"--config"}, {exit_status ? "QLX_EXIT_STATUS=1" : "QLX_EXIT_STATUS="});
      const std::string label = std::string(row.name) + (exit_status ? " with" : " without");
      EXPECT_EQ(result.output, test::kConfigurationStopLines) << label;
      EXPECT_EQ(result.status, 1) << label;
      EXPECT_NE(result.errors.find(test::kStarterNote), std::string::npos)
          << label << ": " << result.errors;
    }
  }
}

// It makes nothing, not even the work directory, and changes nothing.
TEST(ConfigurationReport, MakesAndChangesNothing) {
  const test::ScratchDirectory root;
  test::BinaryOptions options;
  options.drive = test::drive_as_given(root.path().string());
  options.directory = root.path().string();
  const test::BinaryResult none = test::run_binary({"--config"}, options);
  EXPECT_EQ(none.output, test::kConfigurationStopLines);
  EXPECT_EQ(none.status, 1);
  EXPECT_FALSE(fs::exists(root.path() / "QLX_PROG"));

  const ScratchDrive drive;
  lay_out_example_board(drive, example_lines());
  drive.run({"GET"});
  drive.run({"BLT"});
  const auto before = files_below(drive.root());
  const test::BinaryResult result = drive.run({"--config"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(files_below(drive.root()), before);
}

// It takes no lock: it reads while a run holds the work directory, which would keep a GET
// waiting.
TEST(ConfigurationReport, TakesNoLock) {
  QLX_NEEDS_TOOL("flock");
  QLX_NEEDS_TOOL("timeout");
  QLX_POSIX_PROGRAM_ONLY("flock takes the lock of a POSIX run");
  const ScratchDrive drive;
  lay_out_example_board(drive, example_lines());
  test::BinaryOptions options;
  options.drive = drive.root();
  options.directory = drive.root();
  options.wrapper = {"timeout", "20", "flock", "-x", drive.work().string()};
  const test::BinaryResult result = test::run_binary({"--config"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(result.output.ends_with(kNoWarnings)) << result.output;
}

// The report shows the file that the commands use: after an unquoted comma, BLT writes the
// bulletin under the name that the report shows, and a board name that the report says is
// too long from 10 logons on breaks the summary row with 10 logons and not with 9.
TEST(ConfigurationReport, TellsWhatTheCommandsDo) {
  {
    const ScratchDrive drive;
    std::vector<std::string> lines = example_lines();
    lines[0] = "Dec. 30th, 2026";
    lay_out_example_board(drive, lines);
    const std::string output = drive.run({"--config"}).output;
    const std::string shown = "   4 bulletin_file   Harbour\n";
    EXPECT_NE(output.find(shown), std::string::npos) << output;
    // As the system names it: the Windows program with a backslash.
    EXPECT_TRUE(output.find("QLX_PROG/Harbour: ") != std::string::npos ||
                output.find("QLX_PROG\\Harbour: ") != std::string::npos)
        << output;
    drive.put("SPEEDATA.TXT", "2400\r\n");
    drive.run({"BLT"});
    EXPECT_TRUE(drive.has("Harbour"));
  }
  for (const int logons : {9, 10}) {
    const ScratchDrive drive;
    std::vector<std::string> lines = example_lines();
    lines[1] = "The Night Harbour Mailboxes";
    lay_out_example_board(drive, lines);
    std::string speeds;
    for (int i = 0; i < logons; ++i) speeds += "14400\r\n";
    drive.put("SPEEDATA.TXT", speeds);
    drive.run({"BLT"});
    const std::string bulletin = test::read_file(fs::path(drive.root()) / "BOARD" / "BULL3");
    const std::string row = " \xDDThere is " + std::to_string(logons) +
                            " logons on The Night Harbour Mailboxes - Most used speed: 14400bps"
                            "\xDE\r\n";
    EXPECT_EQ(bulletin.find(row) != std::string::npos, logons == 9) << logons << "\n" << bulletin;
  }
}

}  // namespace
}  // namespace qlx
