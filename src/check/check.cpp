#include "check/check.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/numbered_lines.hpp"
#include "check/removal.hpp"
#include "config/configuration.hpp"
#include "console/clock.hpp"
#include "console/colours.hpp"
#include "console/keyboard.hpp"
#include "console/title_box.hpp"
#include "run/run_lock.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

const std::string kDoubleRule = repeated(kDoubleBar, 80);
const std::string kNumbersNotWritten =
    " The line-numbers could not be written to SPEEDATA.TMP in full.";

void install_check_copy_trap(RunContext& run) {
  run.traps.install_stop({" SPEEDATA.CHK not found in this directory.",
                          " Please copy your orginal SPEEDATA.TXT as SPEEDATA.CHK to this "
                          "directory.",
                          " Program halted....."});
}

void install_check_config_trap(RunContext& run) {
  run.traps.install_stop({" INI_MORV.TXT not found in this directory.",
                          " Please copy your orginal INI_MORV.TXT as INI_MORV.TXT to this "
                          "directory.",
                          " Program halted....."});
}

void install_internal_error_trap(RunContext& run) {
  run.traps.install_stop({" Err: #193 - Report this error to VORNHOLT a soon as possible"});
}

// While the numbered copy is made, a failing step keeps the copy as it was.
void install_unnumbered_trap(RunContext& run, const std::string& reason) {
  run.traps.install_stop(
      {reason, " Your SPEEDATA.CHK has been left as it was.", " Program halted....."});
}

// The numbered copy could not be made: the copy is kept as it was.
[[noreturn]] void stop_unnumbered(RunContext& run, const std::string& reason) {
  install_unnumbered_trap(run, reason);
  run.traps.fail("number SPEEDATA.CHK");
  throw ProgramEnd{};
}

void show_header(RunContext& run) {
  run.console.clear_screen();
  show_title_box(run.console, "Scanning for errors in a copy of SPEEDATA.TXT", 3, run.date_string,
                 run.version_string);
}

bool ask_line_numbers(RunContext& run) {
  const std::string answer =
      ask(run.console, run.keyboard, " Do you want the line-numbers added to each line (y/N) ",
          Question::plain);
  run.console.line_end();
  return upper_case(answer) == "Y";
}

// "DEL SPEEDATA.CHK" and the rename of SPEEDATA.TMP to SPEEDATA.CHK, in one step that
// leaves either the old copy or the new one. False when the old one stays.
bool replace_copy(RunContext& run) {
  return run.files.rename(kScratchFile, kCopyFile);
}

void show_removal(RunContext& run, const std::string& key) {
  Console& console = run.console;
  console.set_colour(kGrey, kBlack);
  console.text(" Removing all [ ");
  console.set_colour(kWhite, kBlack);
  console.text(key);
  console.tab_to(23);
  console.set_colour(kGrey, kBlack);
  console.text("] strings from the SPEEDATA.CHK file");
  console.line_end();
}

// The items of SPEEDATA.CHK. Once the check has written it anew, it holds the items' text,
// and a byte-order mark at its start is part of that text as anywhere else.
std::uint64_t count_errors(RunContext& run, bool rewritten) {
  std::uint64_t errors = 0;
  InFile copy(run.files, &run.traps);
  copy.open(kCopyFile, rewritten ? TextOrigin::file_part : TextOrigin::file);
  // Counted without being formed, so that a long item is never held.
  copy.visit_items([&errors](std::string_view) { ++errors; }, [](std::string_view, bool) {},
                   [&errors](bool) { ++errors; });
  copy.close();
  return errors;
}

void write_report_block(RunContext& run, std::uint64_t errors) {
  const ClockReading now = run.clock.now();
  OutFile result(run.files, &run.traps);
  result.open_append(kResultFile, Links::refuse);
  result.text(kDoubleRule);
  result.line_end();
  result.text("  ");
  result.number(static_cast<float>(errors));
  result.text("errors found in your SPEEDATA.TXT ");
  result.text(day_month_year(now));
  result.text(" - ");
  result.text(clock_hours_minutes(now));
  result.text(", by " + run.version_string);
  result.line_end();
  result.text(kDoubleRule);
  result.line_end();
  result.close();
}

void show_result(RunContext& run) {
  Console& console = run.console;
  console.line_end();
  console.set_colour(kGrey, kBlack);
  console.text(" The result can now be found in the file ");
  console.set_colour(kWhite, kBlack);
  console.text(kResultFile);
  console.line_end();
  console.set_colour(kGrey, kBlack);
}

}  // namespace

bool number_items(RunContext& run, InFile& copy) {
  OutFile scratch(run.files, &run.traps);
  scratch.open_new(kScratchFile);
  LinePrefixes prefixes;
  // Each item goes piece by piece, so that none is held whole.
  std::string_view piece;
  while (!scratch.had_failure() && !copy.at_end()) {
    const std::string_view prefix = prefixes.next();
    if (!copy.begin_item()) break;
    scratch.text(prefix);
    while (copy.next_piece(piece)) scratch.text(piece);
    if (copy.had_failure()) break;
    scratch.text("\r\n");
  }
  const bool whole = !scratch.had_failure() && !copy.had_failure();
  copy.close();
  scratch.close();
  return whole && !scratch.had_failure();
}

void check_speed_data(RunContext& run) {
  const RunLock lock(run, ".", "this directory");
  // The copy must be here; it stays open for a numbering of its own.
  install_check_copy_trap(run);
  InFile copy(run.files, &run.traps);
  copy.open(kCopyFile);

  // And so must the configuration.
  install_check_config_trap(run);
  InFile configuration(run.files, &run.traps);
  configuration.open(kConfigurationFile);
  configuration.close();

  // The header and the numbering question, under the skip trap.
  run.traps.install_skip();
  show_header(run);
  const bool line_numbers = ask_line_numbers(run);
  ConfigurationRead read;
  if (line_numbers) {
    run.console.text(
        "Making a line-number on each line in the SPEEDATA.CHK file, please wait.....");
    run.console.line_end();
    run.console.line_end();
    run.console.flush();
    // The numbering goes with the removal passes, which need the configuration first. When
    // it cannot be read, the copy is numbered on its own as it always was, and then the
    // configuration's failure ends the run.
    read = read_configuration(run.files);
    if (!read.config) {
      if (!number_items(run, copy)) {
        stop_unnumbered(run, kNumbersNotWritten);
      }
      if (!replace_copy(run)) {
        stop_unnumbered(run, " SPEEDATA.TMP could not be renamed to SPEEDATA.CHK.");
      }
      install_check_config_trap(run);
      run.traps.fail("read " + std::string(kConfigurationFile), read.failure);
    }
  }

  // The speed keys, from the whole configuration.
  if (!line_numbers) {
    copy.close();
    install_check_config_trap(run);
    read = read_configuration(run.files);
    if (!read.config) run.traps.fail("read " + std::string(kConfigurationFile), read.failure);
  }
  const Configuration& config = *read.config;
  std::vector<std::string> keys;
  for (const SpeedClass& speed : config.speed_class) {
    if (speed.active()) keys.push_back(speed.key);
  }
  // Without a removal pass the numbered copy is the result, as it is written.
  if (line_numbers && keys.empty()) {
    if (!number_items(run, copy)) stop_unnumbered(run, kNumbersNotWritten);
    if (!replace_copy(run)) {
      stop_unnumbered(run, " SPEEDATA.TMP could not be renamed to SPEEDATA.CHK.");
    }
  }
  copy.close();

  // From here on any failing step is an internal error; while the copy is numbered, a
  // failing step leaves it as it was.
  install_internal_error_trap(run);

  // The removal passes: every slot whose key does not begin with "-" removes the items equal
  // to it. The passes share one read of the copy; the line of each is shown once it has
  // begun. With line numbers the numbering goes with them, and its steps come first: the
  // lines of the passes are shown once the first numbered line is written.
  if (line_numbers && !keys.empty()) {
    install_unnumbered_trap(run, kNumbersNotWritten);
    remove_keys(run, keys, true, [&] {
      for (const std::string& key : keys) show_removal(run, key);
      run.console.flush();
    });
    if (!replace_copy(run)) {
      stop_unnumbered(run, " SPEEDATA.TMP could not be renamed to SPEEDATA.CHK.");
    }
    install_internal_error_trap(run);
  } else if (!keys.empty()) {
    show_removal(run, keys.front());
    run.console.flush();
    remove_keys(run, keys, false, [&] {
      for (std::size_t pass = 1; pass < keys.size(); ++pass) show_removal(run, keys[pass]);
      run.console.flush();
    });
    if (!replace_copy(run)) run.traps.fail("rename SPEEDATA.TMP to SPEEDATA.CHK");
  }

  // What no pass removed is an error.
  const std::uint64_t errors = count_errors(run, line_numbers || !keys.empty());

  // The result file: "IF EXIST SPEEDATA.ERR DEL SPEEDATA.ERR" and "REN SPEEDATA.CHK *.ERR" in one
  // step. When the rename has no effect the old result is still deleted, so that the report
  // block goes to a file of its own, as those two commands would leave it.
  if (!run.files.rename(kCopyFile, kResultFile)) run.files.remove(kResultFile);
  write_report_block(run, errors);

  // The closing line.
  show_result(run);
}

}  // namespace qlx
