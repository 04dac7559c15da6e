#include "collect/speed_move.hpp"

#include <algorithm>
#include <array>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "collect/speed_filter.hpp"
#include "config/board_files.hpp"
#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

constexpr const char* kWorkDirectoryHere = ".";

struct MoveRecord {
  std::uintmax_t speed_data_size = 0;
  std::uintmax_t temporary_size = 0;
  std::optional<std::string> marks;  // the text of the new marks, with log marks on
};

std::string move_record_text(std::uintmax_t speed_data_size, std::uintmax_t temporary_size,
                             const std::optional<LogMarks>& marks) {
  std::string text =
      std::to_string(speed_data_size) + " " + std::to_string(temporary_size) + "\r\n";
  if (marks) text += marks_text(*marks);
  return text;
}

// A record that does not read whole was being written when its run ended: nothing had been
// added yet, as the record is on the disk before the first speed is.
std::optional<MoveRecord> parse_move_record(std::string_view text) {
  MoveRecord record;
  const char* const end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, record.speed_data_size);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return std::nullopt;
  const auto second = std::from_chars(first.ptr + 1, end, record.temporary_size);
  if (second.ec != std::errc()) return std::nullopt;
  std::string_view rest(second.ptr, static_cast<std::size_t>(end - second.ptr));
  if (!rest.starts_with("\r\n")) return std::nullopt;
  rest.remove_prefix(2);
  if (rest.empty()) return record;
  if (!parse_marks(rest).marks) return std::nullopt;
  record.marks = std::string(rest);
  return record;
}

// The most bytes a move record can hold: two lengths and the marks.
constexpr std::size_t kRecordLimit = kMarksTextLimit + 64;

// The whole text of a small file of the program's own, which exists; a failure when it
// cannot be read or is larger than `limit` (then for the reason `too_large`).
Outcome<std::string> small_file_text(
    FileSystem& files, const char* name, std::size_t limit = kRecordLimit,
    const char* too_large = "it is larger than a move record can be") {
  // Only what the file holds is read, so that a small one takes little memory.
  const Outcome<std::uintmax_t> size = files.size(name);
  if (!size) return Failure{size.reason()};
  if (*size > limit) return Failure{too_large};
  Outcome<std::string> text = files.read_at(name, 0, static_cast<std::size_t>(*size));
  if (text && text->size() > limit) return Failure{too_large};
  return text;
}

// The same for a file that may be missing: then it is empty.
Outcome<std::string> text_if_there(FileSystem& files, const char* name) {
  const Outcome<bool> there = files.exists(name);
  if (!there) return Failure{there.reason()};
  return *there ? small_file_text(files, name) : std::string();
}

Outcome<Done> remove_if_there(FileSystem& files, const char* name) {
  const Outcome<RemoveResult> removed = files.remove(name);
  if (!removed) return Failure{removed.reason()};
  return Done{};
}

// Cuts SPEEDATA.TXT back to the length it had before a move, when it is longer.
Outcome<Done> cut_speed_data_back(FileSystem& files, std::uintmax_t size) {
  const Outcome<bool> there = files.exists(kSpeedDataFile);
  if (!there) return Failure{there.reason()};
  if (!*there) return Done{};
  const Outcome<std::uintmax_t> now = files.size(kSpeedDataFile);
  if (!now) return Failure{now.reason()};
  if (*now <= size) return Done{};
  return files.resize(kSpeedDataFile, size, Links::follow);
}

// Finishes or undoes the move of `record`: what is left of it goes, and SPEEDATA.TXT
// keeps the values of the move only when they are to stay.
Outcome<Done> set_right_move(FileSystem& files, const MoveRecord& record) {
  if (record.marks) {
    // With log marks: the move was done when the new marks are in force; else the speeds
    // come from the logs again, and none of them may stay in SPEEDATA.TXT.
    const Outcome<std::string> marks_now = text_if_there(files, kLogMarksFile);
    if (!marks_now) return Failure{marks_now.reason()};
    if (*marks_now != *record.marks) {
      if (Outcome<Done> cut = cut_speed_data_back(files, record.speed_data_size); !cut) return cut;
    }
    for (const char* name : {kTemporarySpeedFile, kNewLogMarksFile}) {
      if (Outcome<Done> removed = remove_if_there(files, name); !removed) return removed;
    }
    return Done{};
  }
  // A TMPSPEED.DAT of another length is one that the move emptied, or a new one.
  const Outcome<bool> temporary = files.exists(kTemporarySpeedFile);
  if (!temporary) return Failure{temporary.reason()};
  if (!*temporary) return Done{};
  const Outcome<std::uintmax_t> size = files.size(kTemporarySpeedFile);
  if (!size) return Failure{size.reason()};
  if (*size != record.temporary_size) return Done{};
  return cut_speed_data_back(files, record.speed_data_size);
}

// Finishes or undoes the move that an unfinished run began, if it began one. A failure
// when the record is there and cannot be carried out.
Outcome<Done> set_right_unfinished_move(FileSystem& files) {
  const Outcome<bool> there = files.exists(kMoveRecordFile);
  if (!there) return Failure{there.reason()};
  if (!*there) return Done{};
  const Outcome<std::string> text = small_file_text(files, kMoveRecordFile);
  if (!text) return Failure{text.reason()};
  if (const std::optional<MoveRecord> record = parse_move_record(*text)) {
    if (Outcome<Done> set_right = set_right_move(files, *record); !set_right) return set_right;
  }
  const Outcome<RemoveResult> removed = files.remove(kMoveRecordFile);
  if (!removed) return Failure{removed.reason()};
  if (*removed == RemoveResult::missing) return Failure{"it went while it was read"};
  return files.sync_directory(kWorkDirectoryHere);
}

// Sets right a last line of TMPSPEED.DAT that has no line end: the program writes every
// speed with its line end in one write, so such a line was cut short as it was written,
// and is dropped, however long it is. It is never given a line end: what was written of
// a speed cannot be told from a whole one ("24" of "2400"), and the logon is still in its
// log for the next GET (its mark has not moved, and a log without marks is read whole).
// Any line end the reader knows (CR, LF, CR LF, LF CR) ends a whole value, so a last CR,
// or LF CR, stays as it is. The readable text ends where the next append will begin: at an
// end-of-file mark in the last 128 bytes, or at the end. The last line end is looked for
// backwards in blocks, as far as the file goes. A failure when the file cannot be set right.
Outcome<Done> complete_last_line(FileSystem& files) {
  const Outcome<bool> there = files.exists(kTemporarySpeedFile);
  if (!there) return Failure{there.reason()};
  if (!*there) return Done{};
  // Only a regular file can hold a speed; any other is left to the open that follows.
  const Outcome<std::uintmax_t> size = files.size(kTemporarySpeedFile);
  if (!size || *size == 0) return Done{};
  const auto read = [&files](std::uintmax_t offset, std::size_t count) {
    return files.read_at(kTemporarySpeedFile, offset, count);
  };
  const auto window =
      static_cast<std::size_t>(std::min<std::uintmax_t>(*size, kEndOfFileMarkWindow));
  const Outcome<std::string> tail = read(*size - window, window);
  if (!tail) return Failure{tail.reason()};
  if (tail->size() != window) return Failure{"it became shorter while it was read"};
  const std::size_t mark = tail->find(kEndOfFileMark);
  const std::uintmax_t text_end = mark == std::string::npos ? *size : *size - window + mark;
  // Mostly the tail shows the text whole already.
  const std::string_view text_tail = std::string_view(*tail).substr(0, mark);
  if (text_end == 0 ||
      (!text_tail.empty() && (text_tail.back() == '\r' || text_tail.back() == '\n'))) {
    return Done{};
  }
  const Outcome<std::uintmax_t> whole = end_of_whole_lines(read, 0, text_end);
  if (!whole) return Failure{whole.reason()};
  if (*whole == text_end) return Done{};
  return files.resize(kTemporarySpeedFile, *whole, Links::refuse);
}

// What writing a small file through to the disk came to: done, with what of the access it
// was to take it could not take (empty when it took all), or why it was not written.
using WrittenThrough = Outcome<std::string>;

// Writes `text` to a new file of that name, made anew as FileSystem::open_new makes it (in
// the image of `access_of`, when that names a file), and through to the disk.
WrittenThrough write_through(FileSystem& files, const char* name, const std::string& text,
                             const std::string& access_of = {}) {
  const Outcome<std::unique_ptr<ByteSink>> file = files.open_new(name, access_of);
  if (!file) return Failure{file.reason()};
  ByteSink& sink = **file;
  Outcome<Done> written = sink.write(text.data(), text.size());
  if (written) written = sink.sync();
  const Outcome<Done> closed = sink.close();
  if (!written) return Failure{written.reason()};
  if (!closed) return Failure{closed.reason()};
  return sink.access_note();
}

// "cannot write NAME: reason", as standard error tells it.
std::string cannot_write(const char* name, const std::string& reason) {
  return "cannot write " + resolved_name(name) + ": " +
         (reason.empty() ? std::string("the write failed") : reason);
}

// "cannot delete NAME: reason", as standard error tells it.
std::string cannot_delete(const char* name, const std::string& reason) {
  return "cannot delete " + resolved_name(name) + ": " + reason;
}

// Deletes a file of the move, or empties it when it cannot be deleted; a failure, for the
// reason it could not be deleted, when it still holds what it held. Should the deletion
// not reach the disk, the next run finds the file and acts on it again, so a directory
// that cannot be synced here is no failure.
Outcome<Discarded> remove_or_empty(FileSystem& files, const char* name) {
  const Outcome<RemoveResult> removed = files.remove(name);
  if (removed) {
    (void)files.sync_directory(kWorkDirectoryHere);
    return *removed == RemoveResult::removed ? Discarded::removed : Discarded::missing;
  }
  const Outcome<std::unique_ptr<ByteSink>> emptied = files.open_write(name);
  if (!emptied) return Failure{removed.reason()};
  const bool synced = static_cast<bool>((*emptied)->sync());
  if (!(*emptied)->close() || !synced) return Failure{removed.reason()};
  return Discarded::emptied;
}

}  // namespace

Outcome<Done> end_move(FileSystem& files) {
  // Emptied, the record tells of no move.
  const Outcome<Discarded> ended = remove_or_empty(files, kMoveRecordFile);
  if (!ended) return Failure{ended.reason()};
  return Done{};
}

Outcome<Discarded> discard_temporary_file(FileSystem& files) {
  return remove_or_empty(files, kTemporarySpeedFile);
}

bool undo_move(RunContext& run, OutFile& speed_data) {
  const bool undone = !speed_data.is_open() || speed_data.undo_append();
  if (undone) (void)end_move(run.files);
  return undone;
}

std::optional<std::string> record_move(RunContext& run, const std::optional<LogMarks>& marks) {
  const Outcome<std::uintmax_t> speed_data_size = run.files.size(kSpeedDataFile);
  if (!speed_data_size) {
    return "cannot tell the length of " + resolved_name(kSpeedDataFile) + ": " +
           speed_data_size.reason();
  }
  const Outcome<std::uintmax_t> temporary_size = run.files.size(kTemporarySpeedFile);
  if (!temporary_size) {
    return "cannot tell the length of " + resolved_name(kTemporarySpeedFile) + ": " +
           temporary_size.reason();
  }
  const WrittenThrough written = write_through(
      run.files, kMoveRecordFile, move_record_text(*speed_data_size, *temporary_size, marks));
  if (!written) return cannot_write(kMoveRecordFile, written.reason());
  if (const Outcome<Done> synced = run.files.sync_directory(kWorkDirectoryHere); !synced) {
    return cannot_write(kWorkDirectoryHere, synced.reason());
  }
  return std::nullopt;
}

MarksAdvance advance_marks(RunContext& run, const LogMarks& marks) {
  FileSystem& files = run.files;
  // The new marks take the mode, owner and group of the old ones, as SPEEDATA.TXT keeps its
  // own.
  const WrittenThrough written =
      write_through(files, kNewLogMarksFile, marks_text(marks), kLogMarksFile);
  if (!written) {
    run.tell_failure(cannot_write(kNewLogMarksFile, written.reason()));
    (void)files.remove(kNewLogMarksFile);
    return MarksAdvance::kept;
  }
  if (!written->empty()) {
    run.errors.line("cannot give " + resolved_name(kLogMarksFile) +
                    " the owner and group it had: " + *written);
  }
  if (const Outcome<Done> renamed = files.rename(kNewLogMarksFile, kLogMarksFile); !renamed) {
    run.tell_failure(cannot_write(kLogMarksFile, renamed.reason()));
    (void)files.remove(kNewLogMarksFile);
    return MarksAdvance::kept;
  }
  if (const Outcome<Done> synced = files.sync_directory(kWorkDirectoryHere); !synced) {
    run.tell_failure(cannot_write(kWorkDirectoryHere, synced.reason()));
    return MarksAdvance::unsure;
  }
  return MarksAdvance::advanced;
}

[[nodiscard]] std::optional<Stopped> repair_unfinished_run(RunContext& run, bool speeds_wait) {
  // Without speeds that wait in it, TMPSPEED.DAT is made anew, and a line cut short in it
  // is no matter.
  Outcome<Done> set_right = set_right_unfinished_move(run.files);
  if (set_right && speeds_wait) set_right = complete_last_line(run.files);
  if (set_right) return std::nullopt;
  const std::string failure = "cannot set right what an earlier GET left in " +
                              resolved_name(kWorkDirectoryHere) + ": " + set_right.reason();
  return run.stop({" An earlier GET did not finish, and what it left could not be set right.",
                   " Please look at SPEEDATA.TXT, TMPSPEED.DAT and TMPSPEED.MOV in \\QLX_PROG."},
                  failure);
}

namespace {

// The marks of LOGMARKS.DAT, which exists; a failure when it holds none.
Outcome<LogMarks> marks_of_file(FileSystem& files) {
  const Outcome<std::string> text =
      small_file_text(files, kLogMarksFile, kMarksTextLimit, "it is larger than log marks can be");
  if (!text) return Failure{text.reason()};
  if (text->empty()) return LogMarks();  // made, but no log taken yet
  MarksReading reading = parse_marks(*text);
  if (!reading.marks) {
    return Failure{"it holds no log marks: line " + std::to_string(reading.line) + " " +
                   reading.problem};
  }
  return std::move(*reading.marks);
}

}  // namespace

[[nodiscard]] std::optional<Stopped> read_log_marks(RunContext& run,
                                                    std::optional<LogMarks>& stored) {
  stored.reset();
  const Outcome<bool> there = run.files.exists(kLogMarksFile);
  if (there && !*there) return std::nullopt;
  std::string failure = there.reason();
  if (there) {
    Outcome<LogMarks> marks = marks_of_file(run.files);
    if (marks) {
      stored = std::move(*marks);
      return std::nullopt;
    }
    failure = marks.reason();
  }
  // Another program that holds it open is no reason to count every log again.
  const bool in_use = failure == platform::error_text(platform::kFileInUse);
  return run.stop(
      {" I cannot read LOGMARKS.DAT in \\QLX_PROG, which says how far GET took the logs.",
       in_use ? " Another program has it open. Nothing has been changed; run GET again later."
              : " Nothing has been changed. To count every log again from its start, delete it."},
      "cannot read " + resolved_name(kLogMarksFile) + ": " +
          (failure.empty() ? "it cannot be read" : failure));
}

// The move as GET makes it: the console's lines and what the run tells.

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
// when not every value got there, gives SPEEDATA.TXT back what it held. With the stop of
// `collected`, a failing step stops the run there instead, with SPEEDATA.TXT given back what
// it held unless the values were on the disk already.
[[nodiscard]] std::optional<Stopped> move_values(RunContext& run, const Collected& collected,
                                                 const Recorded& recorded, FilterOutcome& outcome) {
  const ConfigurationStop* const stop = collected.unreadable;
  InFile values(run.files);
  if (!values.open(kTemporarySpeedFile) && stop != nullptr)
    return stop->stop(run, values.failure());
  // A close that failed lost nothing that was written when the length is right.
  if (recorded.written && !recorded.closed && values.is_open()) {
    const Outcome<SourceFacts> facts = values.facts();
    outcome.all_recorded = facts && facts->size == recorded.expected;
  }
  // With log marks, the speeds move all or not at all: the logs hold those not recorded.
  if (collected.marks && !outcome.all_recorded) return std::nullopt;
  OutFile speed_data(run.files);
  if (!speed_data.open_append(kSpeedDataFile) && stop != nullptr) {
    return stop->stop(run, speed_data.failure());
  }
  const auto stop_undone = [&](const std::string& failure) {
    undo_move(run, speed_data);
    return stop->stop(run, failure);
  };
  bool recorded_move = false;
  if (speed_data.is_open() && values.is_open()) {
    const std::optional<std::string> unrecorded = record_move(run, collected.marks);
    if (unrecorded && stop != nullptr) return stop_undone(*unrecorded);
    if (unrecorded) run.tell_failure(*unrecorded);
    recorded_move = !unrecorded;
  }
  ValueFilter filter(run.console, speed_data, stop != nullptr);
  ValuePieces pieces;
  values.visit_items([&](std::string_view value) { filter.take(value); },
                     [&](std::string_view piece, bool) { pieces.feed(piece); },
                     [&](bool read) {
                       // A value that failed to be read is an empty one; with a stop it
                       // ends the move.
                       if (!read && stop != nullptr) filter.halt();
                       filter.take(read ? pieces.value() : std::string_view());
                       pieces.clear();
                     });
  filter.flush_progress();
  outcome.values = filter.values();
  const bool all_read = values.is_open() && !values.had_failure();
  values.close();
  if (stop != nullptr && (filter.halted() || !all_read)) {
    return stop_undone(speed_data.had_failure() ? speed_data.failure() : values.failure());
  }
  if (values.had_failure()) run.tell_failure(values.failure());
  outcome.all_moved = recorded_move && all_read && speed_data.is_open() &&
                      !speed_data.had_failure() &&
                      make_durable(run, speed_data, collected, outcome);
  if (speed_data.had_failure()) {
    if (stop != nullptr) return stop_undone(speed_data.failure());
    run.tell_failure(speed_data.failure());
  }
  if (!outcome.all_moved) {
    outcome.restored = undo_move(run, speed_data);
    return std::nullopt;
  }
  // The values are on the disk; a failing close cannot take them back. Should the run stop
  // there, TMPSPEED.DAT goes all the same, or they would come twice.
  if (!speed_data.close() && stop != nullptr) {
    if (discard_temporary_file(run.files) && !outcome.record_stays) (void)end_move(run.files);
    return stop->stop(run, speed_data.failure());
  }
  return std::nullopt;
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

// Whether TMPSPEED.DAT no longer holds the values, into `discarded`. With the stop of
// `collected`, a TMPSPEED.DAT that is not deleted stops the run.
[[nodiscard]] std::optional<Stopped> delete_temporary_file(RunContext& run,
                                                           const Collected& collected, bool told,
                                                           bool& discarded) {
  const Outcome<Discarded> deleted = discard_temporary_file(run.files);
  discarded = static_cast<bool>(deleted);
  if (!deleted && told) {
    run.console.text(kDeleteByHand);
    run.console.line_end();
    run.tell_failure(cannot_delete(kTemporarySpeedFile, deleted.reason()));
  }
  if ((!deleted || *deleted != Discarded::removed) && collected.unreadable != nullptr) {
    return collected.unreadable->stop(run, "could not delete TMPSPEED.DAT");
  }
  return std::nullopt;
}

}  // namespace

[[nodiscard]] std::optional<Stopped> move_speeds(RunContext& run, OutFile& speeds,
                                                 const Collected& collected) {
  const ConfigurationStop* const stop = collected.unreadable;
  const auto stopped_at = [&](bool done) -> std::optional<Stopped> {
    if (done || stop == nullptr) return std::nullopt;
    return stop->stop(run, speeds.failure());
  };
  if (std::optional<Stopped> stopped = stopped_at(speeds.flush())) return stopped;
  Recorded recorded;
  recorded.written = speeds.is_open() && !speeds.had_failure();
  recorded.expected = speeds.file_length();
  // Written through, so that a loss of power cannot leave the move a TMPSPEED.DAT whose
  // values are only partly on the disk.
  if (std::optional<Stopped> stopped = stopped_at(speeds.sync())) return stopped;
  if (!recorded.written) run.tell_failure(speeds.failure());
  if (std::optional<Stopped> stopped = stopped_at(speeds.close())) return stopped;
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

  if (std::optional<Stopped> stopped = move_values(run, collected, recorded, outcome)) {
    return stopped;
  }
  show_closing_lines(run, collected, outcome);
  bool discarded = false;
  if (!outcome.all_moved) {
    if (!run.told_of_a_failure) run.tell_failure("the speeds could not be moved to SPEEDATA.TXT");
    // With log marks the logs are the record: what TMPSPEED.DAT holds is of no more use.
    if (collected.marks) return delete_temporary_file(run, collected, false, discarded);
    return std::nullopt;
  }
  if (std::optional<Stopped> stopped = delete_temporary_file(run, collected, true, discarded)) {
    return stopped;
  }
  if (discarded && !outcome.record_stays) {
    if (const Outcome<Done> ended = end_move(run.files); !ended) {
      console.text(kDeleteRecordByHand);
      console.line_end();
      run.tell_failure(cannot_delete(kMoveRecordFile, ended.reason()));
    }
  }
  if (!outcome.all_recorded && !run.told_of_a_failure) {
    run.tell_failure("not every logon could be recorded in TMPSPEED.DAT");
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<Stopped> add_waiting_speeds(RunContext& run) {
  Console& console = run.console;
  console.line_end();
  console.text(kAddingWaiting);
  console.line_end();
  console.text(" s=speed ok and d=deleted");
  console.line_end();
  console.line_end();
  // All that the earlier run wrote is there to be moved.
  const Recorded recorded{true, true, 0};
  FilterOutcome outcome;
  // Without a stop of its own, the move goes on past a failing step.
  (void)move_values(run, Collected(), recorded, outcome);
  std::vector<std::string> lines;
  std::string failure;
  if (!outcome.all_moved) {
    lines = {kWaitingNotAdded, outcome.restored ? kNothingChanged : kSetRightAndAdded};
    failure = "the speeds that wait in " + resolved_name(kTemporarySpeedFile) +
              " could not be moved to SPEEDATA.TXT";
  } else if (const Outcome<Discarded> discarded = discard_temporary_file(run.files); !discarded) {
    lines = {kDeleteByHand};
    failure = cannot_delete(kTemporarySpeedFile, discarded.reason());
  } else if (const Outcome<Done> ended =
                 outcome.record_stays ? Outcome<Done>(Done{}) : end_move(run.files);
             !ended) {
    lines = {kDeleteRecordByHand};
    failure = cannot_delete(kMoveRecordFile, ended.reason());
  } else {
    return std::nullopt;
  }
  console.line_end();
  console.line_end();
  if (run.told_of_a_failure) return run.stop_told(lines);
  return run.stop(lines, failure);
}

}  // namespace qlx
