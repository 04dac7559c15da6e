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

const std::vector<std::string> kCopyNotFound = {
    " SPEEDATA.CHK not found in this directory.",
    " Please copy your orginal SPEEDATA.TXT as SPEEDATA.CHK to this directory.",
    " Program halted....."};

const std::vector<std::string> kConfigurationNotFound = {
    " INI_MORV.TXT not found in this directory.",
    " Please copy your orginal INI_MORV.TXT as INI_MORV.TXT to this directory.",
    " Program halted....."};

const std::vector<std::string> kInternalError = {
    " Err: #193 - Report this error to VORNHOLT a soon as possible"};

// The numbered copy could not be made: the copy is kept as it was.
Stopped stop_unnumbered(RunContext& run, const std::string& reason, std::string_view failure) {
  return run.stop({reason, " Your SPEEDATA.CHK has been left as it was.", " Program halted....."},
                  failure);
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
// leaves either the old copy or the new one. When the old one stays: why, as standard error
// tells it.
std::optional<std::string> replace_copy(RunContext& run) {
  const Outcome<Done> renamed = run.files.rename(kScratchFile, kCopyFile);
  if (renamed) return std::nullopt;
  return "cannot rename " + resolved_name(kScratchFile) + " to " + kCopyFile + ": " +
         renamed.reason();
}

// The rename of the numbered SPEEDATA.TMP to SPEEDATA.CHK, or the stop of the run with the
// copy as it was.
[[nodiscard]] std::optional<Stopped> put_numbered_copy_in_place(RunContext& run) {
  const std::optional<std::string> failure = replace_copy(run);
  if (!failure) return std::nullopt;
  return stop_unnumbered(run, " SPEEDATA.TMP could not be renamed to SPEEDATA.CHK.", *failure);
}

// The numbered copy in place of the copy, or the stop of the run with the copy as it was.
[[nodiscard]] std::optional<Stopped> number_copy(RunContext& run, InFile& copy) {
  if (const std::optional<std::string> failure = number_items(run, copy)) {
    return stop_unnumbered(run, kNumbersNotWritten, *failure);
  }
  return put_numbered_copy_in_place(run);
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
// and a byte-order mark at its start is part of that text as anywhere else. A copy that
// cannot be read is an internal error.
[[nodiscard]] std::optional<Stopped> count_errors(RunContext& run, bool rewritten,
                                                  std::uint64_t& errors) {
  errors = 0;
  InFile copy(run.files);
  if (copy.open(kCopyFile, rewritten ? TextOrigin::file_part : TextOrigin::file)) {
    // Counted without being formed, so that a long item is never held.
    copy.visit_items([&errors](std::string_view) { ++errors; }, [](std::string_view, bool) {},
                     [&errors](bool) { ++errors; });
  }
  if (copy.had_failure()) return run.stop(kInternalError, copy.failure());
  return std::nullopt;
}

// The report block at the end of SPEEDATA.ERR; a step that fails is an internal error.
[[nodiscard]] std::optional<Stopped> write_report_block(RunContext& run, std::uint64_t errors) {
  const ClockReading now = run.clock.now();
  OutFile result(run.files);
  bool written = result.open_append(kResultFile, Links::refuse);
  // Each step is taken only while those before it went through.
  const auto text = [&](std::string_view item) { written = written && result.text(item); };
  const auto rule = [&] { written = written && result.text(kDoubleRule) && result.line_end(); };
  rule();
  text("  ");
  written = written && result.number(static_cast<float>(errors));
  text("errors found in your SPEEDATA.TXT ");
  text(day_month_year(now));
  text(" - ");
  text(clock_hours_minutes(now));
  text(", by " + run.version_string);
  text("\r\n");
  rule();
  if (!written || !result.close()) return run.stop(kInternalError, result.failure());
  return std::nullopt;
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

std::optional<std::string> number_items(RunContext& run, InFile& copy) {
  OutFile scratch(run.files);
  if (!scratch.open_new(kScratchFile)) return scratch.failure();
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
  copy.close();
  if (copy.had_failure()) return copy.failure();
  if (!scratch.close() || scratch.had_failure()) return scratch.failure();
  return std::nullopt;
}

namespace {

// The removal passes: every slot whose key does not begin with "-" removes the items equal
// to it. The passes share one read of the copy; the line of each is shown once it has
// begun. With line numbers the numbering goes with them, and its steps come first: the
// lines of the passes are shown once the first numbered line is written. A failing step
// is an internal error; while the copy is numbered, it leaves the copy as it was.
[[nodiscard]] std::optional<Stopped> run_removal_passes(RunContext& run,
                                                        const std::vector<std::string>& keys,
                                                        bool line_numbers) {
  if (line_numbers) {
    const std::optional<std::string> failure = remove_keys(run, keys, true, [&] {
      for (const std::string& key : keys) show_removal(run, key);
      run.console.flush();
    });
    if (failure) return stop_unnumbered(run, kNumbersNotWritten, *failure);
    return put_numbered_copy_in_place(run);
  }
  show_removal(run, keys.front());
  run.console.flush();
  const std::optional<std::string> failure = remove_keys(run, keys, false, [&] {
    for (std::size_t pass = 1; pass < keys.size(); ++pass) show_removal(run, keys[pass]);
    run.console.flush();
  });
  if (failure) return run.stop(kInternalError, *failure);
  if (const std::optional<std::string> unrenamed = replace_copy(run)) {
    return run.stop(kInternalError, *unrenamed);
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<Stopped> check(RunContext& run) {
  RunLock lock;
  if (std::optional<Stopped> stopped = lock.take(run, ".", "this directory")) return stopped;
  // The copy must be here; it stays open for a numbering of its own.
  InFile copy(run.files);
  if (!copy.open(kCopyFile)) return run.stop(kCopyNotFound, copy.failure());

  // And so must the configuration.
  InFile configuration(run.files);
  if (!configuration.open(kConfigurationFile)) {
    return run.stop(kConfigurationNotFound, configuration.failure());
  }
  configuration.close();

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
    // configuration's failure stops the run.
    read = read_configuration(run.files);
    if (!read.config) {
      if (std::optional<Stopped> stopped = number_copy(run, copy)) return stopped;
      return run.stop(kConfigurationNotFound, read.failure);
    }
  }

  // The speed keys, from the whole configuration.
  if (!line_numbers) {
    copy.close();
    read = read_configuration(run.files);
    if (!read.config) return run.stop(kConfigurationNotFound, read.failure);
  }
  const Configuration& config = *read.config;
  std::vector<std::string> keys;
  for (const SpeedClass& speed : config.speed_class) {
    if (speed.active()) keys.push_back(speed.key);
  }
  // Without a removal pass the numbered copy is the result, as it is written.
  if (line_numbers && keys.empty()) {
    if (std::optional<Stopped> stopped = number_copy(run, copy)) return stopped;
  }
  copy.close();
  if (!keys.empty()) {
    if (std::optional<Stopped> stopped = run_removal_passes(run, keys, line_numbers)) {
      return stopped;
    }
  }

  // What no pass removed is an error.
  std::uint64_t errors = 0;
  if (std::optional<Stopped> stopped = count_errors(run, line_numbers || !keys.empty(), errors)) {
    return stopped;
  }

  // The result file: "IF EXIST SPEEDATA.ERR DEL SPEEDATA.ERR" and "REN SPEEDATA.CHK *.ERR" in one
  // step. When the rename has no effect the old result is still deleted, so that the report
  // block goes to a file of its own, as those two commands would leave it.
  if (!run.files.rename(kCopyFile, kResultFile)) (void)run.files.remove(kResultFile);
  if (std::optional<Stopped> stopped = write_report_block(run, errors)) return stopped;

  // The closing line.
  show_result(run);
  return std::nullopt;
}

}  // namespace

void check_speed_data(RunContext& run) {
  RunContext::end_if(check(run));
}

}  // namespace qlx
