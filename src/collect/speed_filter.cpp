#include <algorithm>
#include <array>

#include "collect/collect.hpp"
#include "collect/marks.hpp"
#include "collect/speed_move.hpp"

namespace qlx {
namespace {

constexpr const char* kAllAdded = " All speeds successfully added to a file named SPEEDATA.TXT";
constexpr const char* kNotRecorded =
    " Some logons could not be recorded: TMPSPEED.DAT could not be written.";
constexpr const char* kOthersAdded = " The other speeds were added to a file named SPEEDATA.TXT";
constexpr const char* kLeftAsItWas =
    " Not all speeds could be added to SPEEDATA.TXT, so it is left as it was.";
constexpr const char* kCheckSpeedData =
    " Not all speeds could be added to SPEEDATA.TXT; please check that file.";
constexpr const char* kKeptForNextRun =
    " The speeds are kept in TMPSPEED.DAT and will be added by the next GET.";
constexpr const char* kTemporaryFileGone = " TMPSPEED.DAT is gone, and the speeds it held with it.";
constexpr const char* kDeleteByHand =
    " TMPSPEED.DAT could not be deleted; delete it before the next GET.";
constexpr const char* kDeleteRecordByHand =
    " TMPSPEED.MOV could not be deleted; delete it before the next GET.";

// How far the speed values got.
struct FilterOutcome {
  bool all_recorded = true;  // every logon found reached TMPSPEED.DAT
  bool all_moved = false;    // every value of TMPSPEED.DAT was handled and SPEEDATA.TXT is on disk
  bool restored = true;      // when not all moved: SPEEDATA.TXT holds what it held before
};

// Keeps "local" and the values of 3 to 5 characters, each with its mark but "local". Under
// a stop trap a failing step writes to the console, so the marks go one by one then.
class ValueFilter {
 public:
  ValueFilter(RunContext& run, OutFile& speed_data)
      : marks_(run.console, run.traps.skipping()), speed_data_(speed_data) {}

  void take(std::string_view value) {
    if (value != "local" && (value.size() < 3 || value.size() > 5)) {
      marks_.add('d');
      return;
    }
    // The value and its line end in one write.
    std::array<char, 7> line{};
    value.copy(line.data(), value.size());
    line[value.size()] = '\r';
    line[value.size() + 1] = '\n';
    speed_data_.text(std::string_view(line.data(), value.size() + 2));
    if (value != "local") marks_.add('s');
  }

  void flush_marks() { marks_.flush(); }

 private:
  Marks marks_;
  OutFile& speed_data_;
};

// A value that arrives in pieces, kept up to one character more than a value that can be
// kept has: enough to decide on a value of any length.
class ValuePieces {
 public:
  void feed(std::string_view piece) {
    head_ += piece.substr(0, kKept - std::min(kKept, head_.size()));
  }
  std::string_view value() const { return head_; }
  void clear() { head_.clear(); }

 private:
  static constexpr std::size_t kKept = 6;
  std::string head_;
};

// Moves the values of TMPSPEED.DAT to the end of SPEEDATA.TXT and makes them durable, or,
// when not every value got there, gives SPEEDATA.TXT back what it held.
void move_values(RunContext& run, FilterOutcome& outcome) {
  InFile values(run.files, run.traps);
  values.open(kTemporarySpeedFile);
  OutFile speed_data(run.files, run.traps);
  speed_data.open_append(kSpeedDataFile);
  bool recorded = false;
  try {
    recorded = record_move(run, speed_data, values);
    ValueFilter filter(run, speed_data);
    ValuePieces pieces;
    values.visit_items([&](std::string_view value) { filter.take(value); },
                       [&](std::string_view piece, bool) { pieces.feed(piece); },
                       [&](bool read) {
                         // A value that failed to be read is an empty one.
                         filter.take(read ? pieces.value() : std::string_view());
                         pieces.clear();
                       });
    filter.flush_marks();
    const bool all_read = values.is_open() && !values.had_failure();
    values.close();
    outcome.all_moved = recorded && all_read && speed_data.is_open() && !speed_data.had_failure();
    if (outcome.all_moved) {
      speed_data.sync();
      outcome.all_moved = !speed_data.had_failure();
    }
  } catch (const ProgramEnd&) {
    // A stop trap ends the program: no part of this run's values stays in SPEEDATA.TXT.
    undo_move(run, speed_data);
    throw;
  }
  if (!outcome.all_moved) {
    outcome.restored = undo_move(run, speed_data);
    return;
  }
  // The values are on the disk; a failing close cannot take them back. Should a stop trap
  // end the program there, TMPSPEED.DAT goes all the same, or they would come twice.
  try {
    speed_data.close();
  } catch (const ProgramEnd&) {
    if (discard_temporary_file(run.files)) end_move(run.files);
    throw;
  }
}

void show_closing_lines(RunContext& run, const FilterOutcome& outcome) {
  Console& console = run.console;
  const auto line = [&](const char* text) {
    console.text(text);
    console.line_end();
  };
  console.line_end();
  console.line_end();
  line(run.version_string.c_str());
  if (!outcome.all_recorded || !outcome.all_moved) run.told_of_a_failure = true;
  if (!outcome.all_recorded) line(kNotRecorded);
  if (outcome.all_moved) {
    line(outcome.all_recorded ? kAllAdded : kOthersAdded);
  } else {
    line(outcome.restored ? kLeftAsItWas : kCheckSpeedData);
    line(run.files.exists(kTemporarySpeedFile) ? kKeptForNextRun : kTemporaryFileGone);
  }
}

// True when TMPSPEED.DAT no longer holds the values.
bool delete_temporary_file(RunContext& run) {
  RemoveResult removed = RemoveResult::removed;
  const bool discarded = discard_temporary_file(run.files, &removed);
  if (!discarded) {
    run.console.text(kDeleteByHand);
    run.console.line_end();
    run.told_of_a_failure = true;
  }
  if (removed != RemoveResult::removed) run.traps.fail("delete TMPSPEED.DAT");
  return discarded;
}

}  // namespace

void filter_speeds(RunContext& run, OutFile& speeds) {
  speeds.close();
  FilterOutcome outcome;
  outcome.all_recorded = !speeds.had_failure();

  Console& console = run.console;
  console.line_end();
  console.line_end();
  console.text(" Removing invalid speeds from temporary file");
  console.line_end();
  console.text(" s=speed ok and d=deleted");
  console.line_end();
  console.line_end();

  move_values(run, outcome);
  show_closing_lines(run, outcome);
  if (outcome.all_moved && delete_temporary_file(run) && !end_move(run.files)) {
    console.text(kDeleteRecordByHand);
    console.line_end();
    run.told_of_a_failure = true;
  }
}

}  // namespace qlx
