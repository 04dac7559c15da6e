// A file's items read in pieces, as the log scanner reads them, against reading them whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.hpp"
#include "support/scratch.hpp"
#include "support/step_files.hpp"
#include "support/test_run.hpp"
#include "support/told_steps.hpp"

namespace qlx {
namespace {

// Collects a file's items by either way of reading, so that the two lists can be compared. The
// visitors get views, so each item is copied into the list.
std::vector<std::string> file_items(RunContext& run, const std::string& name, bool in_pieces) {
  InFile file(run.files);
  file.open(name);
  std::vector<std::string> items;
  std::string item;
  if (in_pieces) {
    // Even in this mode some items arrive whole, through the first function. For the others the
    // pieces are gathered in item until the third function ends the item; without the clear there,
    // the next one would start with the old text.
    file.visit_items([&](std::string_view whole) { items.emplace_back(whole); },
                     [&](std::string_view piece, bool) { item += piece; },
                     [&](bool read) {
                       items.push_back(read ? item : "<failed>");
                       item.clear();
                     });
  } else {
    file.visit_items([&](std::string_view whole) { items.emplace_back(whole); });
  }
  return items;
}

TEST(InFilePieces, VisitsTheSameItemsAsVisitItems) {
  const test::ScratchDirectory dir;
  std::string text;
  // Mixes separators: round 35 gives "35   , ", with blanks before the comma. Every 100th round
  // adds a very long item, every ninth a quoted one containing a comma and a line end.
  for (int i = 0; i < 3000; ++i) {
    text += std::to_string(i) + (i % 7 == 0 ? "   " : "") + (i % 5 == 0 ? ", " : "\r\n");
    if (i % 100 == 0) text += std::string(70000, 'L') + "\r\n";
    if (i % 9 == 0) text += " \"q,\r\n\" \n\t\tt\t \r\n";
  }
  test::write_file(dir.path() / "log", text);
  test::TestRun t;
  const auto expected = file_items(t.run, dir / "log", false);
  EXPECT_EQ(file_items(t.run, dir / "log", true), expected);
  // Two empty lists would be equal too, for instance if the file had not opened.
  EXPECT_GT(expected.size(), 3000u);
}

TEST(InFilePieces, AFailedReadIsReportedAndTheFileTellsOfIt) {
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / "log", std::string(200000, 'a') + "\r\nb\r\n");
  test::StepFileSystem files({"read " + (dir / "log"), 2});
  test::TestRun t({}, files);
  test::ToldSteps told;
  InFile file(t.run.files, &told);
  file.open(dir / "log");
  EXPECT_FALSE(file.had_failure());
  std::size_t length = 0;
  EXPECT_FALSE(
      file.read_item_pieces([&](std::string_view piece, bool) { length += piece.size(); }));
  // Pieces handed out before the failure are not taken back, so a caller must discard them when
  // the result is false.
  EXPECT_GT(length, 0u);
  EXPECT_TRUE(files.failed());
  EXPECT_TRUE(file.had_failure());
  EXPECT_EQ(told.steps, std::vector<std::string>{"read " + (dir / "log")});
  EXPECT_TRUE(file.at_end());

  file.open(dir / "log");  // opening again starts afresh
  EXPECT_FALSE(file.had_failure());
  InFile missing(t.run.files);
  missing.open(dir / "none");
  EXPECT_TRUE(missing.had_failure());
}

}  // namespace
}  // namespace qlx
