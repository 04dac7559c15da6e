// One run of the program in the test process: a recording console, typed answers, a
// fixed clock and a chosen file system.
#pragma once

#include <string>
#include <vector>

#include "app/version.hpp"
#include "run/run_context.hpp"
#include "support/recorder.hpp"

namespace qlx::test {

// The lines a run writes to standard error.
struct RecordedErrors final : ErrorStream {
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

struct TestRun {
  explicit TestRun(std::vector<std::string> typed = {}, FileSystem& files = os_file_system())
      : keyboard(std::move(typed)), run(console, keyboard, clock, files, errors) {
    run.date_string = "22.12.2026";
    run.version_string = kVersionString;
  }

  std::string transcript() const { return sink.transcript(); }

  RecorderSink sink;
  Console console{sink};
  ScriptedKeyboard keyboard;
  FixedClock clock;
  RecordedErrors errors;
  RunContext run;
};

}  // namespace qlx::test
