// Steps that fail part of the way: a read in the middle of an item, a write in the middle of
// a line too long to be held.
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

using test::read_file;
using test::ScratchDirectory;
using test::TestRun;
using test::write_file;

// A file whose second item is longer than a read, so that the second read of the file
// falls in the middle of it.
struct LongItem {
  LongItem() { write_file(name, "first\r\n" + std::string(200000, '7') + "\r\nlast\r\n"); }

  const ScratchDirectory dir;
  const std::string name = dir / "f";
};

// The item that a failing read cuts short is no item: it comes back empty, the step goes to
// the reporter, and the file counts as ended.
TEST(FailingMidway, AReadInTheMiddleOfAnItemGivesNoPartOfIt) {
  const LongItem file;
  for (const bool number : {false, true}) {
    test::StepFileSystem files({"read " + file.name, 2});
    TestRun t({}, files);
    test::ToldSteps told;
    InFile in(t.run.files, &told);
    in.open(file.name);
    EXPECT_EQ(in.read_item(), "first");
    if (number) {
      EXPECT_EQ(in.read_number_item(std::string::npos), "");
    } else {
      EXPECT_EQ(in.read_item(), "");
    }
    EXPECT_TRUE(files.failed()) << number;
    EXPECT_TRUE(in.had_failure()) << number;
    EXPECT_EQ(told.failures, std::vector<std::string>{in.failure()}) << number;
    EXPECT_TRUE(in.at_end()) << number;
  }
}

// A line longer than is held goes to the file in parts. When a later part cannot be
// written, the parts written before are cut off again and the rest of the line is not
// written: the file ends with the whole lines before it, and goes on with the lines after.
TEST(FailingMidway, AFailedWriteCutsBackTheLongLineItIsIn) {
  const ScratchDirectory dir;
  const std::string name = dir / "BULL3";
  const std::string piece(100000, '#');
  for (const int failing : {2, 3}) {
    test::StepFileSystem files({"write " + name, failing});
    TestRun t({}, files);
    OutFile out(t.run.files);
    out.open_write(name);
    out.text("before");
    out.line_end();
    for (int i = 0; i < 35; ++i) out.text(piece);  // 3.5 MB: three parts held and written
    out.text("end of the long line");
    out.line_end();
    out.text("after");
    out.line_end();
    out.close();
    EXPECT_TRUE(files.failed()) << failing;
    EXPECT_TRUE(out.had_failure()) << failing;
    EXPECT_EQ(read_file(name), "before\r\nafter\r\n") << failing;
  }
}

}  // namespace
}  // namespace qlx
