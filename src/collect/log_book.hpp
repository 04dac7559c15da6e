// The log marks of one GET: which mark each log of the slots is read on from, and the marks
// the board has once its speeds are moved.
//
// A log is known by its bytes. The mark it is read on from is one whose bytes it still holds
// (see LogMark): the mark of its own name when that one fits, else the one that took most of
// those that fit, so that a log keeps its mark when it moves to another slot, when it is
// renamed and its slot with it, or when a copy of it takes its place. A file that an earlier
// slot of the same run has taken (a log named in two slots, by two spellings or through a
// link) is read on from where that slot left it, so its logons count once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collect/log_marks.hpp"
#include "text/outcome.hpp"

namespace qlx {

class LogBook {
 public:
  explicit LogBook(LogMarks stored) : stored_(std::move(stored)), used_(stored_.size(), false) {}

  // Whether an open log still holds the bytes of a mark, or why that cannot be told.
  using Holds = std::function<Outcome<bool>(const LogMark&)>;

  // The mark the open log `log` (its name as resolved; `identity` that of the file as the
  // system tells it) is read on from; nothing when it is read from its start. The mark is
  // the log's until the scan ends with taken() or failed(). A log whose bytes cannot be
  // read claims nothing: the failure of the first look at them.
  Outcome<std::optional<LogMark>> claim(const std::string& log, const std::string& identity,
                                        const Holds& holds);
  // The scan of the log claimed last took its lines up to `mark`.
  void taken(LogMark mark);
  // The scan of the log claimed last failed: what it claimed is as it was.
  void failed();

  // The marks of the board once the speeds of this run are moved: those of the logs taken,
  // then the others that were stored, as many as are kept.
  LogMarks marks() const;

 private:
  struct Taken {
    std::string identity;
    LogMark mark;
  };

  LogMarks stored_;
  std::vector<bool> used_;  // the stored marks that a log of this run has claimed
  std::vector<Taken> taken_;
  // The claim in hand: a stored mark, or a log this run took already.
  std::optional<std::size_t> claimed_stored_;
  std::optional<std::size_t> claimed_taken_;
  std::string claimed_identity_;
  std::string claimed_log_;
};

}  // namespace qlx
