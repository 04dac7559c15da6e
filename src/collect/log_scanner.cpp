// The log scanner: each item of a log examined for a logon, and the logons recorded.
#include "collect/log_scanner.hpp"

#include <algorithm>
#include <array>

#include "collect/logon_item.hpp"
#include "collect/progress.hpp"
#include "config/board_files.hpp"
#include "files/dos_names.hpp"
#include "files/refused_files.hpp"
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

// Writes the progress character of a logon and its speed value. A board's logs hold few different
// speeds, so the texts of the last ones are kept.
class LogonRecorder {
 public:
  LogonRecorder(Console& console, OutFile& speeds) : progress_(console), speeds_(speeds) {}

  void record(const Logon& logon) {
    switch (logon.kind) {
      case LogonKind::none:
      case LogonKind::dropped:
        return;
      case LogonKind::local:
        progress_.add('l');
        speeds_.whole_line("local\r\n");
        return;
      case LogonKind::speed:
        progress_.add('s');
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

  Progress progress_;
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

// The bytes of an open log that its mark is checked against, read once. A read that fails
// is a failure of the log, and the answer is that failure.
class LogBytes {
 public:
  LogBytes(InFile& log, const SourceFacts& facts) : log_(log), facts_(facts) {}

  // Whether the log holds the bytes of `mark`: it is no shorter, and its first bytes and
  // those before the mark are those the mark was made on.
  Outcome<bool> hold(const LogMark& mark) {
    if (mark.offset > facts_.size || mark.tail.length > mark.offset ||
        mark.head.length > mark.offset) {
      return false;
    }
    if (!first_) {
      Outcome<std::string> first = log_.bytes_at(0, kFingerprintBytes);
      if (!first) return Failure{first.reason()};
      first_ = std::move(*first);
    }
    if (first_->size() < mark.head.length ||
        fingerprint_of(std::string_view(*first_).substr(0, mark.head.length)) != mark.head) {
      return false;
    }
    return ends_with(mark.offset, mark.tail);
  }

  // Whether the bytes before `at` are those of `print`.
  Outcome<bool> ends_with(std::uintmax_t at, const Fingerprint& print) {
    if (print.length > at || at > facts_.size) return false;
    const Outcome<std::string> bytes = log_.bytes_at(at - print.length, print.length);
    if (!bytes) return Failure{bytes.reason()};
    return fingerprint_of(*bytes) == print;
  }

 private:
  InFile& log_;
  const SourceFacts& facts_;
  std::optional<std::string> first_;
};

// The mark of the open `log` (named `name`) at offset `at`, looked at up to `looked`;
// nothing when the log cannot be read. A log that has become shorter than that since it
// was examined was emptied or rotated meanwhile, and its next scan begins at its start.
std::optional<LogMark> mark_at(InFile& log, const std::string& name, std::uintmax_t at,
                               std::uintmax_t looked) {
  const auto covered = [](std::uintmax_t end) {
    return static_cast<std::size_t>(std::min<std::uintmax_t>(end, kFingerprintBytes));
  };
  const Outcome<std::string> head = log.bytes_at(0, covered(at));
  const Outcome<std::string> tail = log.bytes_at(at - covered(at), covered(at));
  const Outcome<std::string> looked_tail = log.bytes_at(looked - covered(looked), covered(looked));
  if (!head || !tail || !looked_tail) return std::nullopt;
  if (head->size() < covered(at) || tail->size() < covered(at) ||
      looked_tail->size() < covered(looked)) {
    return LogMark{name, 0, {}, {}, 0, {}};
  }
  return LogMark{
      name, at, fingerprint_of(*head), fingerprint_of(*tail), looked, fingerprint_of(*looked_tail)};
}

// The part of an open log that a scan with marks takes: from its mark, if it has one, to
// the end of its whole lines, and the mark it leaves.
struct LogPart {
  std::uintmax_t from = 0;
  std::uintmax_t to = 0;
  LogMark mark;
};

// The part of the open `log` that follows `mark` (none: its start). Only the bytes beyond
// those that the mark says were looked at already are searched for a line end. Nothing
// when the log cannot be read.
std::optional<LogPart> part_to_take(InFile& log, LogBytes& bytes, const SourceFacts& facts,
                                    const std::string& name, const std::optional<LogMark>& mark) {
  LogPart part;
  std::uintmax_t look_from = 0;
  if (mark) {
    part.from = mark->offset;
    look_from = mark->offset;
    if (mark->looked > mark->offset) {
      const Outcome<bool> looked_at = bytes.ends_with(mark->looked, mark->looked_tail);
      if (!looked_at) return std::nullopt;
      if (*looked_at) look_from = mark->looked;
    }
  }
  const Outcome<std::uintmax_t> end = end_of_whole_lines(
      [&log](std::uintmax_t offset, std::size_t count) { return log.bytes_at(offset, count); },
      look_from, facts.size);
  if (!end) return std::nullopt;
  part.to = *end == look_from ? part.from : *end;
  std::optional<LogMark> end_mark = mark_at(log, name, part.to, facts.size);
  if (!end_mark) return std::nullopt;
  part.mark = std::move(*end_mark);
  return part;
}

// What the file of this identity is of the program's own, as standard error tells it.
std::optional<std::string> program_file_with_identity(RunContext& run,
                                                      const std::string& identity) {
  const std::optional<RefusedFile> own =
      RefusedFiles(run.files, kProgramFiles).with_identity(identity);
  if (!own) return std::nullopt;
  return own->told;
}

// Opens the log of a slot, as DOS found it, and gives its name as resolved. A log that
// cannot be opened (a device or a FIFO among them) is a failure of `log`. Nothing when what
// was opened is a file of the program's own, which is refused, or cannot be told from one:
// the log counts as one that cannot be read, told on standard error.
std::optional<std::string> open_log(RunContext& run, InFile& log, const std::string& name) {
  const std::string resolved = dos_file_name(name, run.options.drive_root, run.options.drive_given);
  log.open(resolved);
  if (!log.is_open()) return resolved_name(resolved);
  // What was opened is held against the program's files, so that nothing can stand in
  // between the name and the file.
  const Outcome<SourceFacts> facts = log.facts();
  if (!facts) {
    log.close();
    run.tell_failure(log.failure());
    return std::nullopt;
  }
  const std::optional<std::string> own = program_file_with_identity(run, facts->identity);
  if (!own) return resolved_name(resolved);
  log.close();
  run.tell_failure("refused to read the log " + resolved_name(resolved) + ": it is " + *own);
  return std::nullopt;
}

// Takes the part of the open log `log` that follows the mark `book` has for it: its logons
// go to `recorder`, its texts one after another (an end-of-file mark parts two texts). The
// log's new mark goes to `book`, unless the scan failed.
void take_part(InFile& log, const std::string& name, LogBook& book, LogonRecorder& recorder) {
  const Outcome<SourceFacts> facts = log.facts();
  if (!facts) return;
  LogBytes bytes(log, *facts);
  const Outcome<std::optional<LogMark>> mark =
      book.claim(name, facts->identity, [&](const LogMark& m) { return bytes.hold(m); });
  if (!mark) return;
  const std::optional<LogPart> part = part_to_take(log, bytes, *facts, name, *mark);
  if (!part || !log.read_part(part->from, part->to)) return;
  do {
    record_logons(log, recorder);
  } while (!log.had_failure() && log.read_next_text());
  if (!log.had_failure()) book.taken(part->mark);
}

}  // namespace

std::optional<std::string> log_refusal(RunContext& run, const std::string& resolved) {
  if (const std::optional<std::string> kind = not_a_file(resolved)) {
    return *kind + ", not a file";
  }
  const Outcome<std::string> identity = run.files.identity(resolved);
  return identity ? program_file_with_identity(run, *identity) : std::nullopt;
}

void scan_log(RunContext& run, const std::string& name, const std::string& shown, OutFile& speeds) {
  InFile log(run.files);
  const bool opened = open_log(run, log, name).has_value();
  show_log_header(run.console, shown);
  if (!opened) return;
  {
    LogonRecorder recorder(run.console, speeds);  // its last progress characters go when it does
    record_logons(log, recorder);
  }
  log.close();
  if (log.had_failure()) run.tell_failure(log.failure());
}

void scan_log_from_mark(RunContext& run, const std::string& name, const std::string& shown,
                        OutFile& speeds, LogBook& book) {
  InFile log(run.files);
  const std::optional<std::string> resolved = open_log(run, log, name);
  show_log_header(run.console, shown);
  if (!resolved) return;
  const std::uintmax_t speeds_before = speeds.length();
  if (log.is_open()) {
    LogonRecorder recorder(run.console, speeds);  // its last progress characters go when it does
    take_part(log, *resolved, book, recorder);
  }
  log.close();
  if (!log.had_failure()) return;
  // The log stays the record of its logons: its mark stays, and what this scan found in it
  // is taken back.
  book.failed();
  speeds.cut_to(speeds_before);
  run.tell_failure(log.failure());
}

}  // namespace qlx
