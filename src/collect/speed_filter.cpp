#include "collect/speed_filter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "collect/marks.hpp"
#include "collect/speed_move.hpp"
#include "config/board_files.hpp"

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

constexpr const char* kAddingWaiting =
    " Adding the speeds that an earlier GET left in TMPSPEED.DAT";
constexpr const char* kWaitingNotAdded =
    " The speeds that wait in TMPSPEED.DAT could not be added to SPEEDATA.TXT.";
constexpr const char* kNothingChanged = " Nothing has been changed; the next GET adds them.";
constexpr const char* kSetRightAndAdded =
    " The next GET sets SPEEDATA.TXT right and adds them. Program halted.....";

constexpr const char* kNoneAdded = " Not one of them could be added to SPEEDATA.TXT.";
constexpr const char* kMarksNotWritten =
    " LOGMARKS.DAT could not be written, so SPEEDATA.TXT is left as it was.";
constexpr const char* kSetRightByNextGet =
    " Not all speeds could be added to SPEEDATA.TXT; the next GET sets it right.";
constexpr const char* kTakenAgain = " The next GET takes these logons from the logs again.";

// How far the speed values got.
struct FilterOutcome {
  bool all_recorded = true;   // every logon found reached TMPSPEED.DAT
  bool all_moved = false;     // every value of TMPSPEED.DAT was handled and SPEEDATA.TXT is on disk
  bool restored = true;       // when not all moved: SPEEDATA.TXT holds what it held before
  bool record_stays = false;  // the move is done, but its record stays for the next run
  bool marks_kept = false;    // the new marks could not be written: the move is not done
  std::uint64_t values = 0;   // the values of TMPSPEED.DAT that were read
};

// Keeps "local" and the values of 3 to 5 characters, each with its mark but "local". Under
// a stop trap a failing step writes to the console, so the marks go one by one then.
class ValueFilter {
 public:
  ValueFilter(RunContext& run, OutFile& speed_data)
      : marks_(run.console, run.traps.skipping()), speed_data_(speed_data) {}

  void take(std::string_view value) {
    ++values_;
    if (value != "local" && (value.size() < 3 || value.size() > 5)) {
      marks_.add('d');
      return;
    }
    // The value and its line end in one write.
    std::array<char, 7> line{};
    value.copy(line.data(), value.size());
    line[value.size()] = '\r';
    line[value.size() + 1] = '\n';
    speed_data_.whole_line(std::string_view(line.data(), value.size() + 2));
    if (value != "local") marks_.add('s');
  }

  void flush_marks() { marks_.flush(); }
  std::uint64_t values() const { return values_; }

 private:
  Marks marks_;
  OutFile& speed_data_;
  std::uint64_t values_ = 0;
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

// What this run wrote to TMPSPEED.DAT, for the check that all of it is there to be moved.
struct Recorded {
  bool written = false;         // every write succeeded
  bool closed = false;          // and so did the sync and the close
  std::uintmax_t expected = 0;  // the length TMPSPEED.DAT must have
};

// True when SPEEDATA.TXT, synced, is on the disk with the values, and with log marks on the
// marks have advanced with them.
bool make_durable(RunContext& run, OutFile& speed_data, const Collected& collected,
                  FilterOutcome& outcome) {
  speed_data.sync();
  if (speed_data.had_failure()) return false;
  if (!collected.marks) return true;
  // A SPEEDATA.TXT made by this run is on the disk already with its directory: record_move
  // synced the directory after SPEEDATA.TXT was opened, and no name has changed since.
  const MarksAdvance advance = advance_marks(run, *collected.marks);
  outcome.record_stays = advance == MarksAdvance::unsure;
  outcome.marks_kept = advance == MarksAdvance::kept;
  return advance != MarksAdvance::kept;
}

// Moves the values of TMPSPEED.DAT to the end of SPEEDATA.TXT and makes them durable, or,
// when not every value got there, gives SPEEDATA.TXT back what it held.
void move_values(RunContext& run, const Collected& collected, const Recorded& recorded,
                 FilterOutcome& outcome) {
  InFile values(run.files, &run.traps);
  values.open(kTemporarySpeedFile);
  // A close that failed lost nothing that was written when the length is right.
  if (recorded.written && !recorded.closed && values.is_open()) {
    const std::optional<SourceFacts> facts = values.facts();
    outcome.all_recorded = facts && facts->size == recorded.expected;
  }
  // With log marks, the speeds move all or not at all: the logs hold those not recorded.
  if (collected.marks && !outcome.all_recorded) return;
  OutFile speed_data(run.files, &run.traps);
  speed_data.open_append(kSpeedDataFile);
  bool recorded_move = false;
  try {
    recorded_move = record_move(run, speed_data, values, collected.marks);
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
    outcome.values = filter.values();
    const bool all_read = values.is_open() && !values.had_failure();
    values.close();
    if (values.had_failure()) run.tell_failure(values.failure());
    outcome.all_moved = recorded_move && all_read && speed_data.is_open() &&
                        !speed_data.had_failure() &&
                        make_durable(run, speed_data, collected, outcome);
  } catch (const ProgramEnd&) {
    // A stop trap ends the program: no part of this run's values stays in SPEEDATA.TXT.
    undo_move(run, speed_data);
    throw;
  }
  if (speed_data.had_failure()) run.tell_failure(speed_data.failure());
  if (!outcome.all_moved) {
    outcome.restored = undo_move(run, speed_data);
    return;
  }
  // The values are on the disk; a failing close cannot take them back. Should a stop trap
  // end the program there, TMPSPEED.DAT goes all the same, or they would come twice.
  try {
    speed_data.close();
  } catch (const ProgramEnd&) {
    if (discard_temporary_file(run.files) && !outcome.record_stays) end_move(run.files);
    throw;
  }
}

void show_closing_lines(RunContext& run, const Collected& collected, const FilterOutcome& outcome) {
  Console& console = run.console;
  const auto line = [&](const char* text) {
    console.text(text);
    console.line_end();
  };
  console.line_end();
  console.line_end();
  line(run.version_string.c_str());
  if (!outcome.all_recorded) line(kNotRecorded);
  if (outcome.all_moved) {
    line(outcome.all_recorded ? kAllAdded : outcome.values > 0 ? kOthersAdded : kNoneAdded);
  } else if (collected.marks) {
    line(!outcome.restored    ? kSetRightByNextGet
         : outcome.marks_kept ? kMarksNotWritten
                              : kLeftAsItWas);
    line(kTakenAgain);
  } else {
    line(outcome.restored ? kLeftAsItWas : kCheckSpeedData);
    line(run.files.exists(kTemporarySpeedFile).value_or(true) ? kKeptForNextRun
                                                              : kTemporaryFileGone);
  }
}

// True when TMPSPEED.DAT no longer holds the values.
bool delete_temporary_file(RunContext& run, bool told) {
  RemoveResult removed = RemoveResult::removed;
  const bool discarded = discard_temporary_file(run.files, &removed);
  if (!discarded && told) {
    run.console.text(kDeleteByHand);
    run.console.line_end();
    run.tell_failure("cannot delete " + resolved_name(kTemporarySpeedFile) + ": " +
                     run.files.failure_reason());
  }
  if (removed != RemoveResult::removed) run.traps.fail("delete TMPSPEED.DAT");
  return discarded;
}

}  // namespace

void filter_speeds(RunContext& run, OutFile& speeds, const Collected& collected) {
  speeds.flush();
  Recorded recorded;
  recorded.written = speeds.is_open() && !speeds.had_failure();
  recorded.expected = speeds.file_length();
  // Written through, so that a loss of power cannot leave the move a TMPSPEED.DAT whose
  // values are only partly on the disk.
  speeds.sync();
  if (!recorded.written) run.tell_failure(speeds.failure());
  speeds.close();
  recorded.closed = !speeds.had_failure();
  FilterOutcome outcome;
  outcome.all_recorded = recorded.written;

  Console& console = run.console;
  console.line_end();
  console.line_end();
  console.text(" Removing invalid speeds from temporary file");
  console.line_end();
  console.text(" s=speed ok and d=deleted");
  console.line_end();
  console.line_end();

  move_values(run, collected, recorded, outcome);
  show_closing_lines(run, collected, outcome);
  if (!outcome.all_moved) {
    if (!run.told_of_a_failure) run.tell_failure("the speeds could not be moved to SPEEDATA.TXT");
    // With log marks the logs are the record: what TMPSPEED.DAT holds is of no more use.
    if (collected.marks) delete_temporary_file(run, false);
    return;
  }
  if (delete_temporary_file(run, true) && !outcome.record_stays && !end_move(run.files)) {
    console.text(kDeleteRecordByHand);
    console.line_end();
    run.tell_failure("cannot delete " + resolved_name(kMoveRecordFile) + ": " +
                     run.files.failure_reason());
  }
  if (!outcome.all_recorded && !run.told_of_a_failure) {
    run.tell_failure("not every logon could be recorded in TMPSPEED.DAT");
  }
}

void add_waiting_speeds(RunContext& run) {
  Console& console = run.console;
  console.line_end();
  console.text(kAddingWaiting);
  console.line_end();
  console.text(" s=speed ok and d=deleted");
  console.line_end();
  console.line_end();
  Traps::InForce trap = run.traps.in_force();
  run.traps.install_skip();
  // All that the earlier run wrote is there to be moved.
  const Recorded recorded{true, true, 0};
  FilterOutcome outcome;
  move_values(run, Collected(), recorded, outcome);
  std::vector<std::string> lines;
  std::string failure;
  if (!outcome.all_moved) {
    lines = {kWaitingNotAdded, outcome.restored ? kNothingChanged : kSetRightAndAdded};
    failure = "the speeds that wait in " + resolved_name(kTemporarySpeedFile) +
              " could not be moved to SPEEDATA.TXT";
  } else if (!discard_temporary_file(run.files)) {
    lines = {kDeleteByHand};
    failure =
        "cannot delete " + resolved_name(kTemporarySpeedFile) + ": " + run.files.failure_reason();
  } else if (!outcome.record_stays && !end_move(run.files)) {
    lines = {kDeleteRecordByHand};
    failure = "cannot delete " + resolved_name(kMoveRecordFile) + ": " + run.files.failure_reason();
  } else {
    run.traps.put_back(std::move(trap));
    return;
  }
  console.line_end();
  console.line_end();
  if (run.told_of_a_failure) run.traps.stop_told(lines);
  run.stop(lines, failure);
}

}  // namespace qlx
