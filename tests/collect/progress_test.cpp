// Progress characters written in runs look exactly as characters written one by one.
#include "collect/progress.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/recorder.hpp"

namespace qlx {
namespace {

// Writes the same characters to two consoles, singly through Console and in runs through Progress,
// and compares transcripts and columns. Progress holds characters back until it is flushed or
// destroyed, so one of these must come before other text goes to the same console. In Screen the
// sink is declared before the console that is built on it.
struct Screen {
  test::RecorderSink sink;
  Console console{sink};
};

TEST(Progress, InRunsShowAsOneByOneFromEveryColumn) {
  for (int start = 0; start <= 81; ++start) {
    for (const int count : {0, 1, 2, 79, 80, 81, 160, 161, 250}) {
      Screen one_by_one;
      Screen in_runs;
      for (Screen* screen : {&one_by_one, &in_runs}) {
        if (start > 0) screen->console.text(std::string(static_cast<std::size_t>(start), '-'));
      }
      for (int i = 0; i < count; ++i) one_by_one.console.text(i % 3 == 0 ? "d" : "s");
      {
        // The block ends the life of progress, which writes out what it still holds before "end"
        // follows.
        Progress progress(in_runs.console);
        for (int i = 0; i < count; ++i) progress.add(i % 3 == 0 ? 'd' : 's');
      }
      // What follows the characters lands where it would.
      one_by_one.console.text("end");
      in_runs.console.text("end");
      ASSERT_EQ(in_runs.sink.transcript(), one_by_one.sink.transcript())
          << "from column " << start + 1 << ", " << count << " characters";
      ASSERT_EQ(in_runs.console.column(), one_by_one.console.column());
    }
  }
}

TEST(Progress, AFlushShowsTheRunSoFarBeforeOtherText) {
  Screen screen;
  Progress progress(screen.console);
  progress.add('s');
  progress.add('d');
  EXPECT_EQ(screen.sink.transcript(), "");
  progress.flush();
  screen.console.text(" stop");
  progress.add('s');
  // The last 's' is still held back here, since progress is alive and unflushed.
  EXPECT_EQ(screen.sink.transcript(), "sd stop");
}

}  // namespace
}  // namespace qlx
