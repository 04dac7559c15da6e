// The log scanner: each item of a log examined for a logon, and the logons recorded.
#include "collect/log_scanner.hpp"

#include <algorithm>
#include <array>

#include "collect/logon_item.hpp"
#include "collect/marks.hpp"
#include "config/board_files.hpp"
#include "files/dos_names.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

void show_log_header(Console& console, const std::string& name) {
  console.line_end();
  console.line_end();
  console.text(" Scanning for possible login-data in file: ");
  console.text(upper_case(name));
  console.line_end();
  console.text(" s=speed detected and l=local detected");
  console.line_end();
  console.line_end();
}

// Writes the mark of a logon and its speed value. A board's logs hold few different speeds,
// so the texts of the last ones are kept. Under the skip trap of the scan nothing else
// writes to the console, so the marks go in runs.
class LogonRecorder {
 public:
  LogonRecorder(Console& console, OutFile& speeds) : marks_(console, true), speeds_(speeds) {}

  void record(const Logon& logon) {
    switch (logon.kind) {
      case LogonKind::none:
      case LogonKind::dropped:
        return;
      case LogonKind::local:
        marks_.add('l');
        speeds_.whole_line("local\r\n");
        return;
      case LogonKind::speed:
        marks_.add('s');
        speeds_.whole_line(speed_line(logon.speed));
        return;
    }
  }

 private:
  struct Known {
    float speed = 0.0f;
    std::string line;
  };

  // The speed's number_text without its sign position, and a line end.
  const std::string& speed_line(float speed) {
    for (std::size_t i = 0; i < known_count_; ++i) {
      if (known_[i].speed == speed) return known_[i].line;
    }
    Known& slot = known_[next_];
    next_ = (next_ + 1) % known_.size();
    known_count_ = std::max(known_count_, next_ == 0 ? known_.size() : next_);
    slot.speed = speed;
    slot.line = number_text(speed).substr(1) + "\r\n";
    return slot.line;
  }

  Marks marks_;
  OutFile& speeds_;
  std::array<Known, 16> known_;
  std::size_t known_count_ = 0;
  std::size_t next_ = 0;
};

// Hands each logon of `log`, from where it is to the end of its readable text, to
// `recorder`. Only the items that may hold a logon's text are read; those that lie in the
// read buffer are examined where they are, a longer one is taken piece by piece. A logon is
// recorded only once its item has been read without failure.
void record_logons(InFile& log, LogonRecorder& recorder) {
  Logon whole;  // the logon of an item that came in one piece
  LogonScan pieces;
  bool pieced = false;
  log.visit_items_with(
      kLogonTextEnds,
      [&](std::string_view piece, bool is_whole) {
        if (is_whole) {
          whole = examine_item(piece);
        } else {
          pieces.feed(piece);
          pieced = true;
        }
      },
      [&](bool read) {
        if (read) recorder.record(pieced ? pieces.result() : whole);
        whole = Logon();
        if (pieced) pieces = LogonScan();
        pieced = false;
      });
}

// The mark of the open `log` at offset `at`; nothing when the log cannot be read. A log
// that has become shorter than `at` since it was examined was emptied or rotated meanwhile,
// and its next scan begins at its start.
std::optional<LogMark> mark_at(InFile& log, std::uintmax_t at, const std::string& identity) {
  const auto covered = static_cast<std::size_t>(std::min<std::uintmax_t>(at, kFingerprintBytes));
  const std::optional<std::string> head = log.bytes_at(0, covered);
  const std::optional<std::string> tail = log.bytes_at(at - covered, covered);
  if (!head || !tail) return std::nullopt;
  if (head->size() < covered || tail->size() < covered) return LogMark{0, {}, {}, identity};
  return LogMark{at, fingerprint_of(*head), fingerprint_of(*tail), identity};
}

// True when the open `log`, of which the system tells `facts`, is the log that `mark` was
// made on, grown or not: it is no shorter, and its first bytes and those before the mark
// are the same. Where the fingerprints cover less than they can (a log that was short),
// the file must also be the same one.
bool still_marked_log(InFile& log, const SourceFacts& facts, const LogMark& mark) {
  if (mark.offset > facts.size || mark.tail.length > mark.offset ||
      mark.head.length > mark.offset) {
    return false;
  }
  if (mark.head.length < kFingerprintBytes && mark.identity != facts.identity) return false;
  const std::optional<std::string> head = log.bytes_at(0, mark.head.length);
  if (!head || fingerprint_of(*head) != mark.head) return false;
  const std::optional<std::string> tail =
      log.bytes_at(mark.offset - mark.tail.length, mark.tail.length);
  return tail && fingerprint_of(*tail) == mark.tail;
}

// Where the whole lines of the open `log` from `from` to `size` end: behind the last line
// end (CR or LF) among those bytes, or at `from` when they hold none. Nothing when the log
// cannot be read.
std::optional<std::uintmax_t> end_of_whole_lines(InFile& log, std::uintmax_t from,
                                                 std::uintmax_t size) {
  constexpr std::size_t kBlock = 4096;
  for (std::uintmax_t block_end = size; block_end > from;) {
    const std::uintmax_t start = block_end - std::min<std::uintmax_t>(block_end - from, kBlock);
    const std::optional<std::string> block =
        log.bytes_at(start, static_cast<std::size_t>(block_end - start));
    if (!block) return std::nullopt;
    const std::size_t line_end = block->find_last_of("\r\n");
    if (line_end != std::string::npos) return start + line_end + 1;
    block_end = start;
  }
  return from;
}

// The part of the open `log` that a scan with marks takes: from its mark, when it is still
// the log the mark was made on, else from its start, to the end of its whole lines. The
// mark is that of the part's end. Nothing when the log cannot be read.
struct LogPart {
  std::uintmax_t from = 0;
  LogMark mark;
};

std::optional<LogPart> part_to_take(InFile& log, const std::optional<LogMark>& mark) {
  const std::optional<SourceFacts> facts = log.facts();
  if (!facts) return std::nullopt;
  LogPart part;
  if (mark && still_marked_log(log, *facts, *mark)) part.from = mark->offset;
  if (log.had_failure()) return std::nullopt;
  const std::optional<std::uintmax_t> to = end_of_whole_lines(log, part.from, facts->size);
  if (!to) return std::nullopt;
  std::optional<LogMark> end_mark = mark_at(log, *to, facts->identity);
  if (!end_mark) return std::nullopt;
  part.mark = std::move(*end_mark);
  return part;
}

// Opens the log of a slot, as DOS found it; false when the slot names a file of the
// program's own, which is refused: the log counts as one that cannot be read, told on
// standard error.
bool open_log(RunContext& run, InFile& log, const std::string& name) {
  const std::string resolved = dos_file_name(name, run.options.drive_root);
  const char* kept = kept_file_named(run.files, resolved, kProgramFiles);
  if (kept == nullptr) {
    log.open(resolved);
    return true;
  }
  run.fail_told("open " + resolved + " for reading",
                "refused to read the log " + resolved_name(resolved) +
                    ": it is the program's own " + resolved_name(kept));
  return false;
}

}  // namespace

void scan_log(RunContext& run, const std::string& name, const std::string& shown, OutFile& speeds) {
  run.traps.install_skip();
  InFile log(run.files, run.traps);
  const bool opened = open_log(run, log, name);
  show_log_header(run.console, shown);
  if (!opened) return;
  {
    LogonRecorder recorder(run.console, speeds);  // its last marks go when it does
    record_logons(log, recorder);
  }
  log.close();
  if (log.had_failure()) run.tell_failure(log.failure());
}

std::optional<LogMark> scan_log_from_mark(RunContext& run, const std::string& name,
                                          const std::string& shown, OutFile& speeds,
                                          const std::optional<LogMark>& mark) {
  run.traps.install_skip();
  InFile log(run.files, run.traps);
  const bool opened = open_log(run, log, name);
  show_log_header(run.console, shown);
  if (!opened) return std::nullopt;
  const std::uintmax_t speeds_before = speeds.length();
  std::optional<LogMark> taken;
  if (log.is_open()) {
    const std::optional<LogPart> part = part_to_take(log, mark);
    if (part && log.read_part(part->from, part->mark.offset)) {
      {
        LogonRecorder recorder(run.console, speeds);
        record_logons(log, recorder);
      }
      taken = part->mark;
      // The readable text ended before the part did: at an end-of-file mark, or where the
      // log was cut short meanwhile.
      if (!log.had_failure() && log.part_end() != taken->offset) {
        taken = mark_at(log, log.part_end(), taken->identity);
      }
    }
  }
  log.close();
  if (!log.had_failure()) return taken;
  // The log stays the record of its logons: its mark stays, and what this scan found in it
  // is taken back.
  speeds.cut_to(speeds_before);
  run.tell_failure(log.failure());
  return std::nullopt;
}

}  // namespace qlx
