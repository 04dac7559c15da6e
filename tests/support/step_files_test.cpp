// The test file system itself: the name and number of every step, and the one that fails.
#include "support/step_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace qlx {
namespace {

using test::FailingStep;
using test::StepFileSystem;

// In the current directory, takes a step of every kind and a call that is none
// (undo_append); gives back what each step gave, "ok" or "failed", in order. The opens are
// taken to succeed.
std::vector<std::string> every_step(StepFileSystem& files) {
  // One entry for each step, in the order of kEveryStep, so that entry i tells how the step
  // kEveryStep[i] went.
  std::vector<std::string> results;
  const auto note = [&results](bool ok) { results.push_back(ok ? "ok" : "failed"); };
  auto opened = files.open_write("A");
  note(static_cast<bool>(opened));
  ByteSink* sink = opened ? opened->get() : nullptr;
  // An injected failure holds no value and so reads as "failed", as does a file that is missing.
  note(files.exists("A").value_or(false));
  // Two writes give one step name twice, which lets a test choose between its occurrences. They
  // leave three bytes in A; if either one is refused, the other still leaves something for the
  // read below.
  note(static_cast<bool>(sink->write("xy", 2)));
  note(static_cast<bool>(sink->write("z", 1)));
  note(static_cast<bool>(sink->sync()));
  note(static_cast<bool>(sink->close()));
  auto source = files.open_read("A");
  note(static_cast<bool>(source));
  char bytes[8];
  const Outcome<std::size_t> read = (*source)->read(bytes, sizeof bytes);
  note(read && *read > 0);
  note(static_cast<bool>((*source)->facts()));
  note(static_cast<bool>((*source)->read_at(1, 1)));
  note(static_cast<bool>((*source)->seek(0)));
  // The source is let go before the rename, as some systems refuse to rename an open file. This
  // takes no step.
  source->reset();
  note(static_cast<bool>(files.rename("A", "B")));
  note(static_cast<bool>(files.size("B")));
  note(static_cast<bool>(files.read_at("B", 0, 1)));
  note(static_cast<bool>(files.resize("B", 1, Links::follow)));
  auto append = files.open_append("B", Links::follow);
  note(static_cast<bool>(append));
  (void)(*append)->undo_append();
  const Outcome<RemoveResult> removed = files.remove("B");
  note(removed && *removed == RemoveResult::removed);
  note(static_cast<bool>(files.make_directory("D")));
  note(static_cast<bool>(files.change_directory("D")));
  note(static_cast<bool>(files.sync_directory(".")));
  return results;
}

// Step n is entry n - 1. The repeated "write A" holds the places 3 and 4, and undo_append, called
// between "open_append B" and "remove B", has no entry.
const std::vector<std::string> kEveryStep = {
    "open_write A",
    "exists A",
    "write A",
    "write A",
    "sync A",
    "close A",
    "open_read A",
    "read A",
    "facts A",
    "read_at A",
    "seek A",
    "rename A B",
    "size B",
    "read_at B",
    "resize B",
    "open_append B",
    "remove B",
    "make_directory D",
    "change_directory D",
    "sync_directory .",
};

// The failing step in words, for the messages.
std::string described(const FailingStep& failing) {
  if (failing.name.empty()) return "step " + std::to_string(failing.number);
  return failing.name + " (" + std::to_string(failing.occurrence) + ")";
}

TEST(StepFileSystem, NamesAndCountsEveryStep) {
  // The order of these two matters: `here` is destroyed first and leaves the directory, in which
  // every_step has gone down into D, before `dir` removes it.
  const test::ScratchDirectory dir;
  const test::CurrentDirectory here(dir.path());
  // The default failing step has number 0, which no step reaches.
  StepFileSystem files;
  EXPECT_EQ(every_step(files), std::vector<std::string>(kEveryStep.size(), "ok"));
  EXPECT_EQ(files.steps(), kEveryStep);
  EXPECT_EQ(files.count(), 20);
  EXPECT_FALSE(files.failed());
}

TEST(StepFileSystem, FailsTheChosenStepAndNoOther) {
  struct Row {
    FailingStep failing;
    std::size_t step;  // the number of the step that fails
  };
  // A bare name means its first occurrence, so {"write A", 3} expects step 3 to fail. The inner
  // braces in {{"write A", 2}, 4} ask for the second "write A", which is step 4.
  const Row rows[] = {
      {2, 2},         {5, 5},
      {17, 17},  // undo_append does not count
      {"write A", 3}, {{"write A", 2}, 4},
      {"read A", 8},  {"read_at A", 10},
      {"size B", 13}, {"change_directory D", 19},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(described(row.failing));
    const test::ScratchDirectory dir;
    const test::CurrentDirectory here(dir.path());
    StepFileSystem files(row.failing);
    // Just one entry differs: the steps after the failing one must still succeed.
    std::vector<std::string> expected(kEveryStep.size(), "ok");
    expected[row.step - 1] = "failed";
    EXPECT_EQ(every_step(files), expected);
    // The refused step is recorded too, so the list is the same as in a run without a failure.
    EXPECT_EQ(files.steps(), kEveryStep);
    EXPECT_TRUE(files.failed());
  }
}

TEST(StepFileSystem, AStepThatIsNeverTakenFailsNone) {
  // Each lies just out of reach: a run has 20 steps, "write A" comes twice, and B is opened for
  // appending but never written.
  for (const FailingStep& failing :
       {FailingStep{21}, FailingStep{"write A", 3}, FailingStep{"write B"}}) {
    SCOPED_TRACE(described(failing));
    const test::ScratchDirectory dir;
    const test::CurrentDirectory here(dir.path());
    StepFileSystem files(failing);
    EXPECT_EQ(every_step(files), std::vector<std::string>(kEveryStep.size(), "ok"));
    EXPECT_FALSE(files.failed());
  }
}

TEST(StepFileSystem, AFailingOpenCreatesNoFile) {
  const test::ScratchDirectory dir;
  const test::CurrentDirectory here(dir.path());
  StepFileSystem writing("open_write A");
  EXPECT_EQ(writing.open_write("A").reason(), StepFileSystem::kInjected);
  StepFileSystem appending("open_append A");
  EXPECT_EQ(appending.open_append("A", Links::follow).reason(), StepFileSystem::kInjected);
  // Asks the real file system, past both wrappers. The fallback is true, so that a query that
  // fails cannot pass for a missing file.
  EXPECT_FALSE(os_file_system().exists("A").value_or(true));
}

}  // namespace
}  // namespace qlx
