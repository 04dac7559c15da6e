// The built program run as CHK in a directory of its own, with the answer to the numbering
// question on standard input and the clock fixed at 22.12.2026 10:30.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::board_lines;
using test::read_file;
using test::write_file;

// The index in the configuration lines of the key of speed slot 1 to 15.
std::size_t key_line(int slot) {
  // Keys stand on every second line from index 15: slot 1 gives 15, slot 3 gives 19 and slot 15
  // gives 43. The cast comes after the subtraction, so slot 0 would not fail but wrap round to
  // index 13; keep callers within 1 to 15.
  return 15 + 2 * static_cast<std::size_t>(slot - 1);
}

// A directory to run CHK in, and an empty drive root beside it.
class CheckDirectory {
 public:
  // The bytes go to the file as given, so a test that wants CR LF line ends writes them itself.
  void put(const std::string& name, const std::string& bytes) const {
    write_file(here_.path() / name, bytes);
  }
  std::string get(const std::string& name) const { return read_file(here_.path() / name); }
  // Asks about the name itself and not what a link leads to, so a link whose target is gone still
  // counts as present. With the error code a missing file gives false instead of an exception.
  bool has(const std::string& name) const {
    std::error_code error;
    return fs::exists(fs::symlink_status(here_.path() / name, error));
  }
  fs::path path(const std::string& name) const { return here_.path() / name; }
  void configure(const std::vector<std::string>& lines) const {
    put("INI_MORV.TXT", test::crlf_lines(lines));
  }
  // The files of the directory.
  std::set<std::string> names() const {
    // The order in which a directory is listed is unspecified; the set sorts the names, so a test
    // compares the whole directory at once and a leftover scratch file shows up as an extra name.
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(here_.path())) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }
  // The drive root starts empty, so one entry in it is enough to show that the run wrote there.
  bool drive_touched() const { return !fs::is_empty(drive_.path()); }

  // `file_size_limit`: the most bytes a file may hold, as on a disk that is full; 0 for none.
  test::BinaryResult run(const std::string& input, const std::string& word = "CHK",
                         unsigned long file_size_limit = 0) const {
    // Each call starts the program afresh in the same directory, so a second run on one object
    // would see the files the first one left. The tests build a new object for each row or answer
    // instead.
    test::BinaryOptions options;
    options.drive = drive_.path().string();
    options.directory = here_.path().string();
    options.input = input;
    options.file_size_limit = file_size_limit;
    return test::run_binary({word}, options);
  }

 private:
  // Two separate directories, so that what a run leaves on its drive cannot be mistaken for a file
  // of the directory it works in.
  test::ScratchDirectory here_;
  test::ScratchDirectory drive_;
};

// Each bar is a blank, an edge byte, 76 bytes and another edge byte; the text between the edges of
// the middle line is 76 characters too, so a change to its wording or date must keep that length.
// The date is the one of the fixed clock.
const std::string kHeader =
    " \xDB" + std::string(76, '\xDF') + "\xDB\n" +
    " \xDB Scanning for errors in a copy of SPEEDATA.TXT   22.12.2026   QLX_MORV 2.10 \xDB\n" +
    " \xDB" + std::string(76, '\xDC') + "\xDB\n" + "\n";
// No line end follows, because the typed answer is echoed on the same line; question() adds it.
const std::string kPrompt = " Do you want the line-numbers added to each line (y/N) ";
const std::string kNumbering =
    "Making a line-number on each line in the SPEEDATA.CHK file, please wait.....\n\n";
const std::string kClosing = "\n The result can now be found in the file SPEEDATA.ERR\n";
// One line for each key that is switched on in the board's configuration, in slot order. The key
// is padded to six places before the bracket: local gets one blank, 2400 gets two.
const std::string kBoardRemovals =
    " Removing all [ local ] strings from the SPEEDATA.CHK file\n"
    " Removing all [ 2400  ] strings from the SPEEDATA.CHK file\n"
    " Removing all [ 9600  ] strings from the SPEEDATA.CHK file\n"
    " Removing all [ 14400 ] strings from the SPEEDATA.CHK file\n"
    " Removing all [ 28800 ] strings from the SPEEDATA.CHK file\n";

// Begins with the program's name and not the header, since this stop comes before the header and
// the question are shown.
const std::string kCopyStop =
    "QLX_MORV 2.10\n"
    " SPEEDATA.CHK not found in this directory.\n"
    " Please copy your orginal SPEEDATA.TXT as SPEEDATA.CHK to this directory.\n"
    " Program halted.....\n";
// Serves two stops: alone when the file is missing, and after the question when the file is there
// but too short.
const std::string kConfigurationStop =
    "QLX_MORV 2.10\n"
    " INI_MORV.TXT not found in this directory.\n"
    " Please copy your orginal INI_MORV.TXT as INI_MORV.TXT to this directory.\n"
    " Program halted.....\n";
const std::string kInternalError =
    "QLX_MORV 2.10\n Err: #193 - Report this error to VORNHOLT a soon as possible\n";
// The stop for a failure while line numbers are being added; a failure in a run without numbers
// ends in kInternalError instead.
const std::string kUnnumbered =
    "QLX_MORV 2.10\n"
    " The line-numbers could not be written to SPEEDATA.TMP in full.\n"
    " Your SPEEDATA.CHK has been left as it was.\n"
    " Program halted.....\n";

// What the console shows up to and with the answer; `typed` is the echoed answer.
std::string question(const std::string& typed) {
  // The first line end closes the line of the answer and the second leaves a blank line. An empty
  // answer and an input that has run out both look like an empty `typed`.
  return kHeader + kPrompt + typed + "\n\n";
}

// `count` brings its own leading blank, so " 2" gives three blanks before the 2. The block does
// not begin with a line end, which matters when the text before it has none either.
std::string report_block(const std::string& count) {
  const std::string rule(80, '\xCD');
  return rule + "\r\n  " + count +
         " errors found in your SPEEDATA.TXT 22.12.2026 - 10:30, by QLX_MORV 2.10\r\n" + rule +
         "\r\n";
}

// Five items, of which the board's keys remove 2400, local and 9600. Items 2 and 5 stay, so the
// expected numbers have a gap and the count is 2.
const std::string kCopy = "2400\r\n33600\r\nlocal\r\n9600\r\n57600\r\n";

// A disk so full that a file takes no more than these bytes.
constexpr unsigned long kFullDisk = 4;

// Only a single y, in either case and with blanks round it or not, asks for numbers. Words that
// merely begin with y count as no, and so does an input with nothing in it.
TEST(CheckRun, AnswersToTheNumberingQuestion) {
  // The header and the report block carry the date, and the block the time as well, so the exact
  // comparisons hold only with the clock fixed.
  QLX_NEEDS_TOOL("faketime");
  struct Row {
    const char* name;
    std::string input;
    std::string echoed;
    bool numbered;
  };
  const Row rows[] = {
      {"small_y", "y\n", "y", true},
      {"capital_y", "Y\n", "Y", true},
      {"y_between_blanks", " y \n", " y ", true},
      {"yes", "yes\n", "yes", false},
      {"yes_in_capitals", "YES\n", "YES", false},
      {"n", "n\n", "n", false},
      {"empty", "\n", "", false},
      {"exhausted_input", "", "", false},
  };
  for (const Row& row : rows) {
    // Made inside the loop: a run turns the copy into the result file, so the next row needs a
    // directory and a copy of its own.
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", kCopy);
    const auto result = dir.run(row.input);
    EXPECT_EQ(result.output,
              question(row.echoed) + (row.numbered ? kNumbering : "") + kBoardRemovals + kClosing)
        << row.name;
    // The numbers are those the items had in the full copy. With 1, 3 and 4 removed, 33600 keeps 2
    // and 57600 keeps 5; nothing is counted anew after the removals.
    const std::string items =
        row.numbered ? "Line      2 - 33600\r\nLine      5 - 57600\r\n" : "33600\r\n57600\r\n";
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), items + report_block(" 2")) << row.name;
    // SPEEDATA.CHK is gone because it has become SPEEDATA.ERR, and no scratch file may be left
    // behind.
    EXPECT_EQ(dir.names(), (std::set<std::string>{"INI_MORV.TXT", "SPEEDATA.ERR"})) << row.name;
    EXPECT_EQ(result.status, 0) << row.name;
  }
}

// A comma splits the answer into two items where one is wanted, so even a leading y is not taken.
// The question comes again without the header, and the second answer decides.
TEST(CheckRun, AnAnswerOfTwoItemsIsAskedAgain) {
  QLX_NEEDS_TOOL("faketime");
  const CheckDirectory dir;
  dir.configure(board_lines());
  dir.put("SPEEDATA.CHK", kCopy);
  const auto result = dir.run("y,n\ny\n");
  EXPECT_EQ(result.output, kHeader + kPrompt + "y,n\n\nRedo from start\n" + kPrompt + "y\n\n" +
                               kNumbering + kBoardRemovals + kClosing);
}

TEST(CheckRun, AllSlotsSwitchedOffLeaveTheCopyAsItIs) {
  QLX_NEEDS_TOOL("faketime");
  std::vector<std::string> lines = board_lines();
  // A leading minus switches a slot off whatever follows it: even slots hold the minus alone, odd
  // ones a minus before 2400. The item 2400 in the copy must therefore stay.
  for (int slot = 1; slot <= 15; ++slot) lines[key_line(slot)] = slot % 2 == 0 ? "-" : "-2400";
  for (const bool numbered : {false, true}) {
    const CheckDirectory dir;
    dir.configure(lines);
    // The quoted a,b is one item. Its quotes survive only if the copy is not rewritten, which is
    // how the expected text below tells the two answers apart.
    dir.put("SPEEDATA.CHK", "2400\r\n\"a,b\"\r\n");
    // Only a step that rewrites the copy touches the scratch file.
    dir.put("SPEEDATA.TMP", "left alone\r\n");
    const auto result = dir.run(numbered ? "y\n" : "\n");
    // No removal line is expected at all: a slot that is switched off is passed over without a
    // word on the screen.
    EXPECT_EQ(result.output,
              question(numbered ? "y" : "") + (numbered ? kNumbering : "") + kClosing);
    EXPECT_EQ(dir.get("SPEEDATA.ERR"),
              (numbered ? "Line      1 - 2400\r\nLine      2 - a,b\r\n" : "2400\r\n\"a,b\"\r\n") +
                  // Read back, the numbered line of a,b is two items.
                  report_block(numbered ? " 3" : " 2"));
    // With numbers, the scratch file is replaced and then renamed to the copy, so the name
    // disappears; without them nothing opens it.
    EXPECT_EQ(dir.has("SPEEDATA.TMP"), !numbered);
    if (!numbered) {
      EXPECT_EQ(dir.get("SPEEDATA.TMP"), "left alone\r\n");
    }
  }
}

// Having no items is not an error: the passes are still announced, and the result file holds the
// report block alone, with a count of 0.
TEST(CheckRun, AnEmptyCopyGivesOnlyTheReport) {
  QLX_NEEDS_TOOL("faketime");
  for (const bool numbered : {false, true}) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", "");
    const auto result = dir.run(numbered ? "y\n" : "n\n");
    EXPECT_EQ(result.output, question(numbered ? "y" : "n") + (numbered ? kNumbering : "") +
                                 kBoardRemovals + kClosing);
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), report_block(" 0"));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"INI_MORV.TXT", "SPEEDATA.ERR"}));
  }
}

// A key that is an empty line is a key like the others and matches empty items, unlike a minus,
// which switches the slot off.
TEST(CheckRun, AnEmptyKeyRemovesTheEmptyItems) {
  QLX_NEEDS_TOOL("faketime");
  struct Row {
    const char* name;
    bool empty_key;
    bool numbered;
    std::string items;
  };
  const Row rows[] = {
      {"key_plain", true, false, "33600\r\n"},
      {"key_numbered", true, true, "Line      3 - 33600\r\n"},
      // Read back, the numbered empty item has lost its trailing blank.
      {"no_key_plain", false, false, "\r\n33600\r\n"},
      {"no_key_numbered", false, true, "Line      2 -\r\nLine      3 - 33600\r\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = board_lines();
    // Slot 3 normally holds 9600, which this copy does not contain, so the replacement changes the
    // outcome for the empty item only.
    if (row.empty_key) lines[key_line(3)] = "";
    const CheckDirectory dir;
    dir.configure(lines);
    // Three items: a key, an empty line and 33600. The empty line takes number 2, so 33600 is
    // number 3 whether or not the empty one is removed.
    dir.put("SPEEDATA.CHK", "2400\r\n\r\n33600\r\n");
    const auto result = dir.run(row.numbered ? "y\n" : "n\n");
    // The empty key is shown as the blank after the bracket and six blanks of padding, seven in
    // all.
    const std::string third = row.empty_key
                                  ? " Removing all [       ] strings from the SPEEDATA.CHK file\n"
                                  : " Removing all [ 9600  ] strings from the SPEEDATA.CHK file\n";
    EXPECT_EQ(result.output, question(row.numbered ? "y" : "n") + (row.numbered ? kNumbering : "") +
                                 " Removing all [ local ] strings from the SPEEDATA.CHK file\n"
                                 " Removing all [ 2400  ] strings from the SPEEDATA.CHK file\n" +
                                 third +
                                 " Removing all [ 14400 ] strings from the SPEEDATA.CHK file\n"
                                 " Removing all [ 28800 ] strings from the SPEEDATA.CHK file\n" +
                                 kClosing)
        << row.name;
    // An empty item that stays counts as an error too, hence 2 without the empty key and 1 with
    // it.
    const std::string count = row.empty_key ? " 1" : " 2";
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), row.items + report_block(count)) << row.name;
  }
}

// Six characters fill the place for the key exactly; a seventh no longer fits and moves the
// closing bracket to the next line.
TEST(CheckRun, KeysOfSixAndOfSevenCharacters) {
  QLX_NEEDS_TOOL("faketime");
  std::vector<std::string> lines = board_lines();
  for (int slot = 1; slot <= 15; ++slot) lines[key_line(slot)] = "-";
  // Slots 4 and 9 are on with switched-off slots before, between and after them, so a slot that is
  // off must not end the search for keys.
  lines[key_line(4)] = "123456";
  lines[key_line(9)] = "1234567";
  const CheckDirectory dir;
  dir.configure(lines);
  // The last item begins with both keys and still has to stay, because a key is compared with the
  // whole item.
  dir.put("SPEEDATA.CHK", "123456\r\n1234567\r\n12345678\r\n");
  const auto result = dir.run("n\n");
  // The text before the key is 16 characters, and 16 + 6 = 22, so the bracket belongs right after
  // column 22. A key of seven ends at 23, past that point, so the line breaks and 22 blanks lead
  // to the same column.
  EXPECT_EQ(result.output, question("n") +
                               " Removing all [ 123456] strings from the SPEEDATA.CHK file\n"
                               " Removing all [ 1234567\n" +
                               std::string(22, ' ') + "] strings from the SPEEDATA.CHK file\n" +
                               kClosing);
  EXPECT_EQ(dir.get("SPEEDATA.ERR"), "12345678\r\n" + report_block(" 1"));
}

// Keys are compared with regard to case, and local gets no special treatment: it goes only when a
// slot holds exactly that word.
TEST(CheckRun, LocalStaysUnlessAKeyIsExactlyLocal) {
  QLX_NEEDS_TOOL("faketime");
  for (const bool local_key : {true, false}) {
    std::vector<std::string> lines = board_lines();
    // With the minus in front the slot is off, and both items spelled local stay.
    if (!local_key) lines[key_line(1)] = "-local";
    const CheckDirectory dir;
    dir.configure(lines);
    dir.put("SPEEDATA.CHK", "local\r\nLOCAL\r\n2400\r\nLocal\r\nlocal\r\n");
    const auto result = dir.run("\n");
    // Of the five items 2400 goes in both cases. The key local also takes the first and the last
    // item, which leaves 2; without it 4 stay.
    const std::string items =
        local_key ? "LOCAL\r\nLocal\r\n" : "local\r\nLOCAL\r\nLocal\r\nlocal\r\n";
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), items + report_block(local_key ? " 2" : " 4")) << local_key;
    EXPECT_EQ(result.output.find("[ local ]") != std::string::npos, local_key);
  }
}

TEST(CheckRun, ALineOfTwoValuesIsTwoItems) {
  QLX_NEEDS_TOOL("faketime");
  // Three lines but six items: 2400, 33600, 57600, 31200, 9600 and local. The blank before 31200
  // and the one after 9600 are not part of the items, so 9600 still equals its key.
  const std::string copy = "2400,33600\r\n57600, 31200\r\n9600 ,local\r\n";
  for (const bool numbered : {false, true}) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", copy);
    dir.run(numbered ? "y\n" : "n\n");
    // The numbers count items, not lines of the file: 31200 stands on the second line and gets
    // number 4.
    const std::string items = numbered ? "Line      2 - 33600\r\n"
                                         "Line      3 - 57600\r\n"
                                         "Line      4 - 31200\r\n"
                                       : "33600\r\n57600\r\n31200\r\n";
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), items + report_block(" 3")) << numbered;
  }
}

TEST(CheckRun, AnExistingResultFileIsReplaced) {
  QLX_NEEDS_TOOL("faketime");
  const CheckDirectory dir;
  dir.configure(board_lines());
  dir.put("SPEEDATA.CHK", kCopy);
  // Both the old item and the old block must vanish; if the new result were appended, an outdated
  // count of 1 would stand above the new one.
  dir.put("SPEEDATA.ERR", "old item\r\n" + report_block(" 1"));
  dir.run("n\n");
  EXPECT_EQ(dir.get("SPEEDATA.ERR"), "33600\r\n57600\r\n" + report_block(" 2"));
}

TEST(CheckRun, ALastLineWithoutLineEnd) {
  QLX_NEEDS_TOOL("faketime");
  // With all slots off, only the numbering can rewrite the copy, which separates its effect on the
  // last line from that of the removal passes.
  std::vector<std::string> off = board_lines();
  for (int slot = 1; slot <= 15; ++slot) off[key_line(slot)] = "-";
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::string input;
    std::string result;
  };
  const Row rows[] = {
      // Nothing rewrote the copy: the report block continues its last line.
      {"not_rewritten", off, "n\n", "2400\r\n33600" + report_block(" 2")},
      {"removal_passes", board_lines(), "n\n", "33600\r\n" + report_block(" 1")},
      {"numbered", off, "y\n",
       "Line      1 - 2400\r\nLine      2 - 33600\r\n" + report_block(" 2")},
  };
  for (const Row& row : rows) {
    const CheckDirectory dir;
    dir.configure(row.lines);
    // The last item has no line end. A step that writes the copy anew ends each item with one, so
    // the report block then starts on its own line.
    dir.put("SPEEDATA.CHK", "2400\r\n33600");
    dir.run(row.input);
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), row.result) << row.name;
  }
}

TEST(CheckRun, AnExistingScratchFileIsEmptiedFirst) {
  QLX_NEEDS_TOOL("faketime");
  for (const char* input : {"y\n", "n\n"}) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", kCopy);
    // Seven lines of 7 bytes make 49, more than the 14 bytes of the items left without numbers or
    // the 42 with them. If the old content were overwritten in place and not emptied, a tail of
    // 31200 would show up in the result.
    dir.put("SPEEDATA.TMP", "31200\r\n31200\r\n31200\r\n31200\r\n31200\r\n31200\r\n31200\r\n");
    dir.run(input);
    EXPECT_FALSE(dir.has("SPEEDATA.TMP")) << input;
    EXPECT_EQ(dir.get("SPEEDATA.ERR").find("31200"), std::string::npos) << input;
    EXPECT_NE(dir.get("SPEEDATA.ERR").find(" 2 errors found"), std::string::npos) << input;
  }
}

TEST(CheckRun, WithoutACopyNothingHappens) {
  QLX_NEEDS_TOOL("faketime");
  const CheckDirectory dir;
  dir.configure(board_lines());
  // The y is offered but not read: the run stops before the question, so no echo of it is
  // expected.
  const auto result = dir.run("y\n");
  EXPECT_EQ(result.output, kCopyStop);
  EXPECT_EQ(dir.names(), std::set<std::string>{"INI_MORV.TXT"});
  EXPECT_FALSE(dir.drive_touched());
  // A stop ends with status 0 just like a complete run, so a caller can tell them apart only by
  // the text or the files.
  EXPECT_EQ(result.status, 0);
}

TEST(CheckRun, WithoutAConfigurationNothingHappens) {
  QLX_NEEDS_TOOL("faketime");
  const CheckDirectory dir;
  // The copy has to be there, since its absence is reported first and would hide the missing
  // configuration.
  dir.put("SPEEDATA.CHK", kCopy);
  const auto result = dir.run("y\n");
  EXPECT_EQ(result.output, kConfigurationStop);
  EXPECT_EQ(dir.names(), std::set<std::string>{"SPEEDATA.CHK"});
  EXPECT_EQ(dir.get("SPEEDATA.CHK"), kCopy);
  EXPECT_FALSE(dir.drive_touched());
  EXPECT_EQ(result.status, 0);
}

TEST(CheckRun, AShortConfigurationStopsAfterTheQuestion) {
  QLX_NEEDS_TOOL("faketime");
  std::vector<std::string> lines = board_lines();
  // Leaves 44 of the 45 items. The file exists, so the early check passes, and the shortage is
  // noticed only when the items are read after the question.
  lines.pop_back();
  for (const bool numbered : {false, true}) {
    const CheckDirectory dir;
    dir.configure(lines);
    dir.put("SPEEDATA.CHK", kCopy);
    const auto result = dir.run(numbered ? "y\n" : "n\n");
    EXPECT_EQ(result.output,
              question(numbered ? "y" : "n") + (numbered ? kNumbering : "") + kConfigurationStop);
    // Standard error names the file and what is wrong with it, whichever the answer.
    EXPECT_EQ(result.errors,
              "qlx_morv: " + test::drive_as_given(dir.path("INI_MORV.TXT").string()) +
                  ": 44 items, 45 needed\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"INI_MORV.TXT", "SPEEDATA.CHK"}));
    // A numbering already made stays in the copy.
    EXPECT_EQ(dir.get("SPEEDATA.CHK"),
              numbered ? "Line      1 - 2400\r\nLine      2 - 33600\r\nLine      3 - local\r\n"
                         "Line      4 - 9600\r\nLine      5 - 57600\r\n"
                       : kCopy);
    EXPECT_EQ(result.status, 0);
  }
}

TEST(CheckRun, TheCommandWordInSmallLettersNeedsNoWorkDirectory) {
  QLX_NEEDS_TOOL("faketime");
  const CheckDirectory dir;
  dir.configure(board_lines());
  dir.put("SPEEDATA.CHK", kCopy);
  // The small letters must lead to the same command, and the drive root stays empty because the
  // command works in the current directory alone.
  const auto result = dir.run("n\n", "chk");
  EXPECT_EQ(result.output, question("n") + kBoardRemovals + kClosing);
  EXPECT_EQ(dir.get("SPEEDATA.ERR"), "33600\r\n57600\r\n" + report_block(" 2"));
  EXPECT_FALSE(dir.drive_touched());
}

TEST(CheckRun, AScratchFileThatCannotBeWrittenLeavesTheCopyAsItWas) {
  QLX_NEEDS_TOOL("faketime");
  QLX_POSIX_PROGRAM_ONLY("file size limits (prlimit)");
  struct Row {
    const char* name;
    std::string input;
    std::string output;
  };
  // The same full disk gives different stops: with numbers the message says that the copy is
  // unchanged, without them the internal error follows the line of the first pass.
  const Row rows[] = {
      {"numbering", "y\n", question("y") + kNumbering + kUnnumbered},
      {"removal", "n\n",
       question("n") + " Removing all [ local ] strings from the SPEEDATA.CHK file\n" +
           kInternalError},
  };
  for (const Row& row : rows) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", kCopy);
    // Four bytes do not even hold the first item with its line end, so the scratch file cannot be
    // completed. The copy was put there beforehand by the test itself and is not subject to the
    // limit.
    const auto result = dir.run(row.input, "CHK", kFullDisk);
    EXPECT_EQ(result.output, row.output) << row.name;
    // The copy is replaced by a rename only after the scratch file is complete, so a write that
    // fails earlier leaves its bytes alone.
    EXPECT_EQ(dir.get("SPEEDATA.CHK"), kCopy) << row.name;
    EXPECT_FALSE(dir.has("SPEEDATA.ERR")) << row.name;
    EXPECT_EQ(result.status, 0) << row.name;
  }
}

// A link named SPEEDATA.TMP that another user left in a directory others can write: CHK
// makes its scratch file anew, and the file the link leads to is not touched.
TEST(CheckRun, AScratchFileLeftAsALinkIsMadeAnew) {
  QLX_NEEDS_TOOL("faketime");
  QLX_POSIX_PROGRAM_ONLY("links of POSIX systems");
  const CheckDirectory dir;
  dir.configure(board_lines());
  dir.put("SPEEDATA.CHK", kCopy);
  dir.put("PRIVATE.TXT", "the board user's own\r\n");
  // Opening the scratch name for writing would follow the link and empty PRIVATE.TXT; the old name
  // has to go before the new file is made.
  fs::create_symlink(dir.path("PRIVATE.TXT"), dir.path("SPEEDATA.TMP"));
  const auto result = dir.run("y\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(dir.get("PRIVATE.TXT"), "the board user's own\r\n");
  // has() looks at the link itself, so this also fails if the link is still there.
  EXPECT_FALSE(dir.has("SPEEDATA.TMP"));
  EXPECT_NE(dir.get("SPEEDATA.ERR").find("Line      5 - 57600"), std::string::npos)
      << dir.get("SPEEDATA.ERR");
}

// The passes share one read of the copy, but the screen shows them as passes made one
// after the other: a pass whose first steps fail stops the run right after its own line.
TEST(CheckRun, AFailingFirstPassStopsBeforeTheLinesOfTheLaterPasses) {
  QLX_NEEDS_TOOL("faketime");
  struct Row {
    const char* name;
    // Puts an obstacle at the scratch file's path before the run. Null stands for the row that
    // uses the size limit instead.
    void (*block)(const fs::path& scratch);
  };
  const Row rows[] = {
      {"scratch_is_a_directory", [](const fs::path& scratch) { fs::create_directory(scratch); }},
      {"disk_full", nullptr},
  };
  std::vector<std::string> lines = board_lines();
  // Leaves slots 1 and 2 on, local and 2400. The expected output holds the line of local only, so
  // a line for 2400 shown too early would fail the comparison.
  for (int slot = 3; slot <= 15; ++slot) lines[key_line(slot)] = "-";
  for (const Row& row : rows) {
    if (row.block == nullptr && test::testing_windows_program()) continue;  // no size limits
    const CheckDirectory dir;
    dir.configure(lines);
    dir.put("SPEEDATA.CHK", kCopy);
    if (row.block != nullptr) row.block(dir.path("SPEEDATA.TMP"));
    // The limit applies only to the row without an obstacle; the other passes 0 for none, so its
    // failure comes from the directory alone.
    const auto result = dir.run("N\n", "CHK", row.block == nullptr ? kFullDisk : 0);
    EXPECT_EQ(result.output, question("N") +
                                 " Removing all [ local ] strings from the SPEEDATA.CHK file\n" +
                                 kInternalError)
        << row.name;
    EXPECT_EQ(dir.get("SPEEDATA.CHK"), kCopy) << row.name;
    EXPECT_FALSE(dir.has("SPEEDATA.ERR")) << row.name;
  }
}

// Items longer than the read buffer are read and written back in pieces, numbered or not,
// exactly as they were: none of them equals a key.
TEST(CheckRun, ItemsLongerThanTheReadBufferAreWrittenBackWhole) {
  QLX_NEEDS_TOOL("faketime");
  // The same long run of digits is used in four forms: after the text of a key, between blanks, in
  // quotes and with an x at its end.
  const std::string longer(300000, '4');
  // Seven items, of which 2400 and local go. The second begins with 2400, so comparing only its
  // first piece with the keys would wrongly remove it.
  const std::string copy = "2400\r\n2400" + longer + "\r\n\t" + longer + "   \r\n\"" + longer +
                           "\"\r\nlocal," + longer + "x\r\n57600\r\n";
  struct Row {
    const char* answer;
    std::string items;
  };
  // The tab, the trailing blanks and the quotes are no part of the items and are gone from the
  // result. Five items stay, numbered 2, 3, 4, 6 and 7.
  const Row rows[] = {
      {"n\n",
       "2400" + longer + "\r\n" + longer + "\r\n" + longer + "\r\n" + longer + "x\r\n57600\r\n"},
      {"y\n", "Line      2 - 2400" + longer + "\r\nLine      3 - " + longer + "\r\nLine      4 - " +
                  longer + "\r\nLine      6 - " + longer + "x\r\nLine      7 - 57600\r\n"},
  };
  for (const Row& row : rows) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", copy);
    dir.run(row.answer);
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), row.items + report_block(" 5")) << row.answer;
  }
}

// A UTF-8 byte-order mark is no part of the text at the start of the operator's copy only.
// Anywhere else it is text, and it stays text in the files CHK writes, also where a pass
// puts it at the start of one: no pass drops it, and the count counts the items the
// passes left.
TEST(CheckRun, AByteOrderMarkThatIsTextStaysText) {
  QLX_NEEDS_TOOL("faketime");
  const std::string mark = "\xEF\xBB\xBF";
  struct Row {
    const char* name;
    std::string copy;
    const char* answer;
    std::string items;
    const char* count;
  };
  // Whether the mark is text decides what the quote after it does. As text it makes the quote an
  // ordinary character inside an item; skipped at the start of the copy, it lets the quote open an
  // item that runs to the end of the file.
  const Row rows[] = {
      // The quoted item is the mark, 2400 and a line end; written back it is the mark and
      // 2400 on a line, then an empty one.
      {"in a quoted item", "300\r\n\"" + mark + "2400\r\n", "n\n",
       "300\r\n" + mark + "2400\r\n\r\n", " 3"},
      {"in a quoted item, numbered", "300\r\n\"" + mark + "2400\r\n", "y\n",
       "Line      1 - 300\r\nLine      2 - " + mark + "2400\r\n\r\n", " 3"},
      // The pass of 9600 puts the mark at the start of the file that the later passes and
      // the count read.
      {"at the start of a pass's file", "9600\r\n" + mark + "\"1\r\n2\r\n", "n\n",
       mark + "\"1\r\n2\r\n", " 2"},
      {"at the start of a pass's file, numbered", "9600\r\n" + mark + "\"1\r\n2\r\n", "y\n",
       "Line      2 - " + mark + "\"1\r\nLine      3 - 2\r\n", " 2"},
      // At the start of the copy it is none of its text.
      {"at the start of the copy", mark + "\"1\r\n2\r\n", "n\n", "1\r\n2\r\n\r\n", " 3"},
  };
  for (const Row& row : rows) {
    const CheckDirectory dir;
    dir.configure(board_lines());
    dir.put("SPEEDATA.CHK", row.copy);
    dir.run(row.answer);
    EXPECT_EQ(dir.get("SPEEDATA.ERR"), row.items + report_block(row.count)) << row.name;
  }
}

TEST(CheckRun, NumbersBeyondSixPlacesAreWrittenWholeAndStillCompared) {
  QLX_NEEDS_TOOL("faketime");
  std::string copy;
  // Items 1 to 999998 are 2400 and item 999999 is 31200, the last number that fits six places. The
  // three items added below get 1000000 to 1000002.
  for (int i = 1; i < 1000000; ++i) copy += i == 999999 ? "31200\r\n" : "2400\r\n";
  copy += "57600\r\n2400\r\n\r\n";
  const CheckDirectory dir;
  dir.configure(board_lines());
  dir.put("SPEEDATA.CHK", copy);
  dir.run("y\n");
  // A number of seven places is written whole with a percent sign before it. Item 1000001 is 2400
  // and must still be removed, so the comparison cannot rely on a number part of fixed length.
  // That leaves 31200, 57600 and the empty item.
  EXPECT_EQ(
      dir.get("SPEEDATA.ERR"),
      "Line 999999 - 31200\r\nLine %1000000 - 57600\r\nLine %1000002 -\r\n" + report_block(" 3"));
}

}  // namespace
}  // namespace qlx
