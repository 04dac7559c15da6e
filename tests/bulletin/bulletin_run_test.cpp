// BLT when steps fail, the console's colours, and the colour bulletin on a screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "bulletin/bulletin.hpp"
#include "bulletin/bulletin_files.hpp"
#include "bulletin/summary.hpp"
#include "bulletin_layout.hpp"
#include "files/files.hpp"
#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/console_texts.hpp"
#include "support/drive.hpp"
#include "support/forwarding_files.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"

namespace qlx {
namespace {

using test::file_lines;
using test::kFull;
using test::kLeft;
using test::kRight;
using test::read_file;
using test::RecordedChar;
using test::ScratchDirectory;
using test::TestRun;
using test::visible;
using test::write_file;

const std::string kReady = test::kBulletinReady;
// The console texts are compared as whole lines, so the spaces at both ends of these strings
// count.
const std::string kNotReady = " Your new bulletin is not ready for use. ";
const std::string kPlainFailed = test::bulletin_not_written("BULL3");
const std::string kColourFailed = test::bulletin_not_written("BULL3.GR");
const std::string kDataFailed = " I could not read all of the SPEEDATA.TXT file. ";

// Gives the expected bytes from one folder per case below QLX_BULLETIN_GOLDEN, which has to be
// defined when this is compiled. Callers compare them unchanged, so even a different line end
// fails a test.
std::string golden(const std::string& folder, const std::string& file) {
  return read_file(std::filesystem::path(QLX_BULLETIN_GOLDEN) / folder / file);
}

// The speed data of the golden case "normal".
std::string normal_data() {
  // Twenty items in mixed order: 8 of 14400, 5 of 2400, 4 of 28800 and 3 of local. There is no
  // 9600, so that class is the one reported as not found.
  return test::crlf_lines({"2400",  "2400",  "local", "local", "local", "14400", "14400",
                           "14400", "14400", "14400", "14400", "14400", "14400", "2400",
                           "2400",  "2400",  "28800", "28800", "28800", "28800"});
}

// Matches whole lines only. The added line ends let the first and last line match too, while a
// longer line that merely contains the text does not.
bool has_line(const std::string& console, const std::string& line) {
  return ("\n" + console + "\n").find("\n" + line + "\n") != std::string::npos;
}

// The console's class lines of the golden case "normal", keys in their places.
const std::string kNormalReport =
    " Scanning for all [ local  ] strings - Completed!\n"
    " Scanning for all [ 2400   ] strings - Completed!\n"
    " Scanning for all [ 9600   ] strings - Not found!\n"
    " Scanning for all [ 14400  ] strings - Completed!\n"
    " Scanning for all [ 28800  ] strings - Completed!\n";

// A board in a scratch directory made the current one, for runs in this process.
class BoardHere {
 public:
  explicit BoardHere(const std::vector<std::string>& lines = test::board_lines())
      : here_(dir_.path()) {
    write_file(dir_.path() / "INI_MORV.TXT", test::crlf_lines(lines));
    TestRun reader;
    config_ = read_configuration(reader.run.files).config.value();
    config_.colour_bulletin_file = config_.bulletin_file + ".GR";
  }

  const Configuration& config() const { return config_; }
  void put(const std::string& name, const std::string& bytes) const {
    write_file(dir_.path() / name, bytes);
  }
  std::string get(const std::string& name) const { return read_file(dir_.path() / name); }
  bool has(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }

  // Runs BLT on `files` and gives the console transcript.
  std::string run(FileSystem& files) const {
    // Each call gets its own TestRun, so the transcript holds this run alone. The caller keeps
    // `files` and can ask it afterwards which steps ran or whether one failed.
    TestRun t({}, files);
    write_bulletin(t.run, config_);
    return t.transcript();
  }

 private:
  // The order matters: here_ is built from dir_'s path, so dir_ must come first. Destruction runs
  // the other way, so here_ goes while the directory it was given still exists.
  ScratchDirectory dir_;
  test::CurrentDirectory here_;
  Configuration config_;
};

// The files of the system, except that a bulletin that is not put in place is not removed
// but kept under its name with ".UNPLACED" behind it, so that a test can read what the run
// wrote though no caller ever sees it.
class KeepingUnplaced final : public test::ForwardingFileSystem {
 public:
  Outcome<RemoveResult> remove(const std::string& name) override {
    const std::string replacement = replacement_name("");
    if (name.ends_with(replacement) &&
        inner_.rename(name, name.substr(0, name.size() - replacement.size()) + ".UNPLACED")) {
      return RemoveResult::removed;
    }
    return inner_.remove(name);
  }
};

// Checks that `text` stands on a recorded console line from `column` on, in one colour.
void expect_shown(const std::vector<RecordedChar>& line, std::size_t column,
                  const std::string& text, int foreground, int background) {
  // Guards the indexing below. A text of 18 characters at column 62 needs a line of at least 79. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_GE(line.size(), column - 1 + text.size()) << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const RecordedChar& shown = line[column - 1 + i];
    EXPECT_EQ(shown.c, text[i]) << text << " at " << i;
    EXPECT_EQ(shown.foreground, foreground) << text << " at " << i;
    EXPECT_EQ(shown.background, background) << text << " at " << i;
  }
}

// Whether a row of a bulletin stands whole on its line: it begins and ends with its frame.
bool unbroken(const std::string& line, const std::string& start, const std::string& end) {
  const std::string shown = visible(line);
  return shown.starts_with(start) && shown.ends_with(end);
}

// The summary row, the last but one line of a bulletin, with its text and both edges.
bool summary_whole(const std::string& line) {
  return unbroken(line, " " + kLeft, kRight) && visible(line).find("There is") != std::string::npos;
}

// The title and summary rows of the bulletins that BLT writes, board names `length`
// characters long, `logons` speeds of 14400 in the speed data: whether the title rows and
// the summary rows of both files stand whole.
struct RowsWhole {
  bool title;
  bool summary;
};
RowsWhole rows_whole(std::size_t length, int logons, const std::string& text_colour) {
  std::vector<std::string> lines = test::board_lines();
  lines[1] = std::string(length, 'N');
  lines[4] = text_colour;
  const BoardHere board(lines);
  std::vector<std::string> speeds(static_cast<std::size_t>(logons), "14400");
  board.put("SPEEDATA.TXT", test::crlf_lines(speeds));
  TestRun t;
  write_bulletin(t.run, board.config());
  const std::vector<std::string> plain = file_lines(board.get("BULL3"));
  const std::vector<std::string> colour = file_lines(board.get("BULL3.GR"));
  if (plain.size() < 4 || colour.size() < 4) {
    ADD_FAILURE() << "no bulletin";
    return {false, false};
  }
  const std::string box = " " + kFull;
  const std::string version = std::string(kVersionString) + " " + kFull;
  return {unbroken(plain[1], box + " Speeds at", version) &&
              unbroken(colour[2], box + " Speeds at", version),
          summary_whole(plain[plain.size() - 2]) && summary_whole(colour[colour.size() - 2])};
}

// The longest board name for which `fits` holds, from 0 up.
std::size_t longest_name(const std::function<bool(std::size_t)>& fits) {
  std::size_t length = 0;
  while (fits(length + 1)) ++length;
  return length;
}

// What --config warns of, title_row_fits and summary_row_fits, holds for the bulletins that
// BLT writes: a board name of the longest length they allow stands whole in its rows, one
// character more breaks them.
TEST(BulletinRows, BreakFromTheLengthThatTheLayoutTells) {
  struct Row {
    int logons;
    std::string text_colour;
  };
  const Row rows[] = {{1, "1;33;44m"}, {10, "1;33;44m"}, {1000, "1;33;44m"}, {10, "1;33;44;5m"}};
  for (const Row& row : rows) {
    const std::size_t longest = longest_name([&row](std::size_t length) {
      return summary_row_fits(
          summary_text(static_cast<float>(row.logons), std::string(length, 'N'), "14400").size(),
          row.text_colour);
    });
    const std::string label = std::to_string(row.logons) + " logons, text_colour " +
                              row.text_colour + ", longest name " + std::to_string(longest);
    ASSERT_GT(longest, 0u) << label;
    EXPECT_TRUE(rows_whole(longest, row.logons, row.text_colour).summary) << label;
    EXPECT_FALSE(rows_whole(longest + 1, row.logons, row.text_colour).summary) << label;
  }
  // 1,000 logons of a five-character speed leave 24 characters for the name.
  EXPECT_TRUE(
      summary_row_fits(summary_text(1000.0f, std::string(24, 'N'), "14400").size(), "1;33;44m"));
  EXPECT_FALSE(
      summary_row_fits(summary_text(1000.0f, std::string(25, 'N'), "14400").size(), "1;33;44m"));

  const std::size_t longest = longest_name([](std::size_t length) {
    return title_row_fits(std::string(length, 'N'), "01.01.1997", kVersionString);
  });
  EXPECT_EQ(longest, 33u) << "43 characters for board_name and since_text together";
  EXPECT_TRUE(rows_whole(longest, 1, "1;33;44m").title);
  EXPECT_FALSE(rows_whole(longest + 1, 1, "1;33;44m").title);
}

TEST(BulletinConsole, ShowsTheTitleAndEachClassInItsColours) {
  const BoardHere board;
  board.put("SPEEDATA.TXT", normal_data());
  TestRun t;
  write_bulletin(t.run, board.config());
  const auto& lines = t.sink.lines;
  // By index: 0 to 2 are the title box, 3 is blank, 4 to 8 are the five classes, 9 and 10 are
  // blank and 11 is the closing message.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(t.sink.clears, 1);

  // The very first space is expected in the default colours, while the first space of the next two
  // title lines is expected as 7 on 0.
  expect_shown(lines[0], 1, " ", kDefaultColour, kDefaultColour);
  expect_shown(lines[0], 2, kFull + test::times(test::kUpper, 76) + kFull, 7, 1);
  expect_shown(lines[1], 1, " ", 7, 0);
  expect_shown(lines[1], 2, kFull + " ", 7, 1);
  // The pieces of this line join without a gap: 28 characters from column 4 reach 31, 20 spaces
  // and a ten-character date from 32 reach 61, and 18 more from 62 end at 79. The date is fixed
  // text, so the run's clock must give that day.
  expect_shown(lines[1], 4, "Making a new fresh bulletin.", 12, 1);
  expect_shown(lines[1], 32, std::string(20, ' ') + "22.12.2026", 15, 1);
  expect_shown(lines[1], 62, "   QLX_MORV 2.10 " + kFull, 7, 1);
  EXPECT_EQ(lines[1].size(), 79u);
  expect_shown(lines[2], 1, " ", 7, 0);
  expect_shown(lines[2], 2, kFull + test::times(test::kLower, 76) + kFull, 7, 1);
  EXPECT_TRUE(lines[3].empty());

  expect_shown(lines[4], 1, " Scanning for all [ ", 7, 0);
  // The key starts at column 21 and is padded to seven places, which puts the result at column 40
  // for every key that fits: "local" takes two spaces of padding and "9600" takes three.
  expect_shown(lines[4], 21, "local", 15, 0);
  expect_shown(lines[4], 26, "  ] strings - ", 7, 0);
  expect_shown(lines[4], 40, "Completed!", 10, 0);
  expect_shown(lines[6], 21, "9600", 15, 0);
  expect_shown(lines[6], 25, "   ] strings - ", 7, 0);
  expect_shown(lines[6], 40, "Not found!", 12, 0);

  EXPECT_TRUE(lines[9].empty());
  EXPECT_TRUE(lines[10].empty());
  expect_shown(lines[11], 1, kReady, 15, 1);
  // The closing message is drawn in 15 on 1, so this shows that the run puts the colours back to 7
  // on 0 before it ends.
  EXPECT_EQ(t.console.foreground(), 7);
  EXPECT_EQ(t.console.background(), 0);
}

TEST(BulletinConsole, AKeyOfSevenCharactersOrMoreGoesOnOnANewLine) {
  std::vector<std::string> lines = test::board_lines();
  // One key on each side of the limit. "1234567" fills columns 21 to 27, so the rest moves to a
  // new line, where 27 spaces put the bracket at column 28. "123456" leaves one space and keeps
  // its bracket at column 28 of the same line.
  lines[15] = "1234567";
  lines[17] = "123456";
  const BoardHere board(lines);
  board.put("SPEEDATA.TXT", "1234567\r\n");
  TestRun t;
  write_bulletin(t.run, board.config());
  const std::string transcript = t.transcript();
  EXPECT_NE(transcript.find("\n Scanning for all [ 1234567\n" + std::string(26, ' ') +
                            " ] strings - Completed!\n"
                            " Scanning for all [ 123456 ] strings - Not found!\n"),
            std::string::npos)
      << transcript;
}

// Every step of a run fails in turn: the run ends each time, never says the bulletin is
// ready, and names what failed; a bulletin file that came out different is named.
TEST(BulletinFailures, EveryFailingStepIsNamedAndNoneIsReportedAsSuccess) {
  const BoardHere board;
  board.put("SPEEDATA.TXT", normal_data());
  // This run has no failing step. It counts and records the steps of a good run, which sets the
  // range of the loop below, and its two bulletins become the standard that later ones are held
  // against.
  test::StepFileSystem counting;
  ASSERT_TRUE(has_line(board.run(counting), kReady));
  const std::string good_plain = board.get("BULL3");
  const std::string good_colour = board.get("BULL3.GR");
  ASSERT_EQ(good_plain, golden("normal", "BULL3"));
  ASSERT_EQ(good_colour, golden("normal", "BULL3.GR"));
  ASSERT_GE(counting.count(), 7);  // three opens, a read, two writes out and two closes

  for (int step = 1; step <= counting.count(); ++step) {
    // Steps are numbered from 1 but their recorded names are indexed from 0.
    SCOPED_TRACE("failing step " + std::to_string(step) + ": " +
                 counting.steps()[static_cast<std::size_t>(step - 1)]);
    // A bulletin left by the previous pass could pass for one written in this pass. The relative
    // names work because the board's directory is current, and removing a file that is not there
    // is no error.
    std::filesystem::remove("BULL3");
    std::filesystem::remove("BULL3.GR");
    test::StepFileSystem files(step);
    const std::string console = board.run(files);
    // Makes sure the chosen step was really reached; otherwise the pass would prove nothing.
    EXPECT_TRUE(files.failed());
    EXPECT_FALSE(has_line(console, kReady)) << console;
    EXPECT_TRUE(console.ends_with("\n" + kNotReady + "\n")) << console;
    const bool plain_named = has_line(console, kPlainFailed);
    const bool colour_named = has_line(console, kColourFailed);
    const bool data_named = has_line(console, kDataFailed);
    // The flags add up as 0 or 1 each, so exactly one message must appear: neither silence nor a
    // second file blamed for the same failure.
    EXPECT_EQ(plain_named + colour_named + data_named, 1) << console;
    if (!data_named) {
      // The counts are whole; only the file named may have failed.
      EXPECT_NE(console.find(kNormalReport), std::string::npos) << console;
      const bool plain_whole = board.has("BULL3") && board.get("BULL3") == good_plain;
      const bool colour_whole = board.has("BULL3.GR") && board.get("BULL3.GR") == good_colour;
      // Only a clear case decides which name is expected. If both files are whole, as when a
      // failure comes after the last byte is out, or if both differ, the check above for exactly
      // one message has to do.
      if (!plain_whole && colour_whole) {
        EXPECT_TRUE(plain_named);
      }
      if (!colour_whole && plain_whole) {
        EXPECT_TRUE(colour_named);
      }
    }
  }
}

// A plain bulletin that cannot be created: the colour one is written, every row left out of
// it, but neither takes the place of the bulletin callers read.
TEST(BulletinFailures, APlainBulletinThatCannotBeCreatedLeavesEveryRowOutOfTheColourOne) {
  for (const auto& [spacer_rows, folder] :
       {std::pair{"1", "unwritable_plain"}, std::pair{"0", "unwritable_plain_spacer_0"}}) {
    SCOPED_TRACE(folder);
    std::vector<std::string> lines = test::board_lines();
    lines[2] = spacer_rows;
    const BoardHere board(lines);
    board.put("SPEEDATA.TXT", normal_data());
    board.put("BULL3.GR", "the old colour bulletin\r\n");
    KeepingUnplaced keeping;
    test::StepFileSystem files("open_new " + replacement_name("BULL3"), keeping);
    const std::string console = board.run(files);
    EXPECT_FALSE(board.has("BULL3"));
    EXPECT_EQ(board.get("BULL3.GR"), "the old colour bulletin\r\n");
    EXPECT_EQ(board.get("BULL3.GR.UNPLACED"), golden(folder, "BULL3.GR"));
    EXPECT_NE(console.find(kNormalReport), std::string::npos) << console;
    EXPECT_TRUE(has_line(console, kPlainFailed));
    EXPECT_FALSE(has_line(console, kColourFailed));
  }
}

// Every class row of the colour bulletin gone, the summary without a most used speed: the
// failing spacer row ahead of each class row empties its key.
TEST(BulletinFailures, TheGoldenColourBulletinWithoutAPlainOneHasNoClassRow) {
  const auto lines = file_lines(golden("unwritable_plain", "BULL3.GR"));
  const std::string empty_row = " " + kLeft + std::string(76, ' ') + kRight;
  ASSERT_EQ(lines.size(), 13u);
  // Escape sequences are stripped before comparing, so the colours do not matter. An empty row is
  // a space, the left border, 76 spaces and the right border, 79 columns in all.
  for (std::size_t i = 6; i < 11; ++i) EXPECT_EQ(visible(lines[i]), empty_row) << i;
  // The total of 20 is still right because counting does not depend on the plain file. Only the
  // speed's name is missing, between the colon and "bps".
  EXPECT_NE(lines[11].find("There is 20 logons on Night Harbour - Most used speed: bps"),
            std::string::npos);
  // With no spacer rows the class rows are written, each with its key emptied by the
  // failing first write of the row.
  const auto unspaced = file_lines(golden("unwritable_plain_spacer_0", "BULL3.GR"));
  ASSERT_EQ(unspaced.size(), 14u);
  // This is the row for local without its key: 3 of 20 is 15.00 per cent, drawn as seven full
  // blocks and a half one, so a cell stands for two per cent. The parts 13 + 11 + 7 + 1 + 44 fill
  // the 76 columns between the borders.
  EXPECT_EQ(visible(unspaced[7]), " " + kLeft + std::string(13, ' ') + " 3  15.00  " +
                                      test::times(kFull, 7) + kLeft + std::string(44, ' ') +
                                      kRight);
}

// Bulletins that cannot be written leave the old ones as they were: a directory that is not
// there, and a disk so full that neither bulletin fits.
TEST(BulletinFailures, FilesThatCannotBeWrittenOnTheDisk) {
  QLX_NEEDS_TOOL("faketime");
  struct Row {
    const char* name;
    std::string bulletin_file;
    unsigned long file_size_limit;
  };
  const Row rows[] = {{"missing_directory", "NO_DIR/BULL3", 0}, {"full_disk", "BULL3", 400}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.file_size_limit > 0 && test::testing_windows_program()) continue;  // no size limits
    const test::ScratchDrive drive;
    std::vector<std::string> lines = test::board_lines();
    lines[3] = row.bulletin_file;
    drive.configure(lines);
    drive.put("SPEEDATA.TXT", normal_data());
    drive.put("BULL3", "the old plain bulletin\r\n");
    drive.put("BULL3.GR", "the old colour bulletin\r\n");
    test::BinaryOptions options;
    options.drive = drive.root();
    options.directory = drive.root();
    options.file_size_limit = row.file_size_limit;
    const auto result = test::run_binary({"BLT"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find(kNormalReport), std::string::npos) << result.output;
    const std::string closing =
        test::console_lines({"", "", test::bulletin_not_written(row.bulletin_file),
                             test::bulletin_not_written(row.bulletin_file + ".GR"), kNotReady});
    EXPECT_TRUE(result.output.ends_with(closing)) << result.output;
    EXPECT_EQ(drive.get("BULL3"), "the old plain bulletin\r\n");
    EXPECT_EQ(drive.get("BULL3.GR"), "the old colour bulletin\r\n");
    EXPECT_FALSE(drive.has("NO_DIR"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.work()), {}), 4)
        << "only the configuration, the speed data and the old bulletins";
  }
}

// Speed data that cannot be read makes a bulletin of no logons, which takes the place of no
// bulletin: callers keep the old one.
TEST(BulletinFailures, SpeedDataThatCannotBeReadIsNamed) {
  QLX_NEEDS_TOOL("faketime");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  std::filesystem::create_directory(drive.work() / "SPEEDATA.TXT");
  drive.put("BULL3", "the old plain bulletin\r\n");
  const auto result = drive.run({"BLT"});
  EXPECT_NE(result.output.find(" Scanning for all [ local  ] strings - Not found!\n"),
            std::string::npos);
  EXPECT_TRUE(has_line(result.output, kDataFailed)) << result.output;
  EXPECT_FALSE(has_line(result.output, kReady));
  EXPECT_EQ(drive.get("BULL3"), "the old plain bulletin\r\n");
  EXPECT_FALSE(drive.has("BULL3.GR"));

  const BoardHere board;
  std::filesystem::create_directory("SPEEDATA.TXT");
  KeepingUnplaced keeping;
  EXPECT_TRUE(has_line(board.run(keeping), kDataFailed));
  EXPECT_EQ(board.get("BULL3.UNPLACED"), golden("no_data", "BULL3"));
  EXPECT_EQ(board.get("BULL3.GR.UNPLACED"), golden("no_data", "BULL3.GR"));
}

// A read that fails part way through the speed data fails for every class alike: each has
// its key emptied, so no class row is written and no most used speed is named.
TEST(BulletinFailures, AReadThatFailsPartWayLeavesEveryClassRowOut) {
  const BoardHere board;
  std::string data;
  for (int i = 0; i < 20000; ++i) data += i % 4 == 0 ? "local\r\n" : "2400\r\n";
  board.put("SPEEDATA.TXT", data);
  KeepingUnplaced keeping;
  test::StepFileSystem files({"read SPEEDATA.TXT", 2}, keeping);
  const std::string console = board.run(files);
  EXPECT_NE(console.find(" Scanning for all [ local  ] strings - Completed!\n"
                         " Scanning for all [ 2400   ] strings - Completed!\n"
                         " Scanning for all [ 9600   ] strings - Not found!\n"),
            std::string::npos)
      << console;
  EXPECT_TRUE(has_line(console, kDataFailed));
  EXPECT_FALSE(board.has("BULL3"));
  const auto plain = file_lines(board.get("BULL3.UNPLACED"));
  const std::string empty_row = " " + kLeft + std::string(76, ' ') + kRight;
  ASSERT_EQ(plain.size(), 10u);  // head, a spacer row for each class found, the summary
  for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(plain[i], empty_row);
  EXPECT_NE(plain[8].find(" logons on Night Harbour - Most used speed: bps"), std::string::npos);
}

TEST(BulletinFiles, AreWrittenFromScratch) {
  QLX_NEEDS_TOOL("faketime");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  drive.put("SPEEDATA.TXT", normal_data());
  // The old contents are much longer than a bulletin, so a file that was overwritten but not cut
  // off would keep a tail and differ from the golden one.
  drive.put("BULL3", std::string(20000, 'x'));
  drive.put("BULL3.GR", std::string(20000, 'y'));
  const auto result = drive.run({"BLT"});
  EXPECT_TRUE(has_line(result.output, kReady));
  EXPECT_EQ(drive.get("BULL3"), golden("normal", "BULL3"));
  EXPECT_EQ(drive.get("BULL3.GR"), golden("normal", "BULL3.GR"));
}

// Items longer than the read buffer are read in pieces and equal no key, whatever they
// begin with: the bulletins are those of the same data with short unknown items in their
// places.
TEST(BulletinFiles, ItemsLongerThanTheReadBufferCountAsUnknownItems) {
  QLX_NEEDS_TOOL("faketime");
  const std::string longer(200000, '4');
  const auto data_with = [](const std::string& a, const std::string& b, const std::string& c) {
    // Seven items, with the three unknown ones placed differently: alone on a line, in quotes and
    // after a comma. The known ones are 2400 twice, 14400 once and local once.
    return "2400\r\n" + a + "\r\n14400\r\n\"" + b + "\"\r\nlocal," + c + "\r\n2400\r\n";
  };
  const auto bulletins = [](const std::string& data) {
    // Each call works in a new drive, so the second result cannot rest on files left by the first.
    const test::ScratchDrive drive;
    drive.configure(test::board_lines());
    drive.put("SPEEDATA.TXT", data);
    const auto result = drive.run({"BLT"});
    EXPECT_TRUE(has_line(result.output, kReady)) << result.output;
    return std::make_pair(drive.get("BULL3"), drive.get("BULL3.GR"));
  };
  const auto expected = bulletins(data_with("x", "y", "z"));
  // Each long item tempts a wrong match: one begins with a key, one has a key and a line end
  // inside its quotes, and one has tabs and spaces around it. Splitting the quoted one at its line
  // end would add a 14400 and change the counts.
  EXPECT_EQ(bulletins(data_with("2400" + longer, "14400\r\n" + longer, "\t\t" + longer + "  ")),
            expected);
  // Equal bulletins would also result if unknown items were dropped in both runs, so this checks
  // that they are really counted.
  EXPECT_NE(expected.first.find("Unrecognized"), std::string::npos);
}

// The colour bulletin as a caller's terminal shows it: ansilove draws it 80 columns of 8
// pixels wide.
TEST(BulletinScreen, TheColourBulletinRendersEightyColumnsWide) {
  QLX_NEEDS_TOOL("faketime");
  QLX_NEEDS_TOOL("ansilove");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  drive.put("SPEEDATA.TXT", normal_data());
  ASSERT_TRUE(has_line(drive.run({"BLT"}).output, kReady));
  const auto picture = drive.work() / "bulletin.png";
  const std::string command = "ansilove -o '" + picture.string() + "' '" +
                              (drive.work() / "BULL3.GR").string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string png = read_file(picture);
  // The first 24 bytes of a PNG hold all that is read here: 8 of signature, 4 of length, 4 of
  // chunk type, then width and height with 4 each.
  ASSERT_GE(png.size(), 24u);
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  const auto byte = [&png](std::size_t i) {
    // A plain char may be signed, and a byte from 0x80 up would then turn into a huge number.
    // Going through unsigned char prevents that.
    return static_cast<unsigned long>(static_cast<unsigned char>(png[i]));
  };
  // PNG stores numbers with the highest byte first. The expected width of 640 is stored as 0, 0,
  // 2, 128, and 2 * 256 + 128 gives 640.
  const unsigned long width = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
  const unsigned long height = byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height % 16, 0u);  // whole rows of 16 pixels
  EXPECT_GE(height, 14u * 16u);
}

}  // namespace
}  // namespace qlx
