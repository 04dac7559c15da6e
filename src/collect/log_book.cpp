#include "collect/log_book.hpp"

#include <algorithm>

namespace qlx {

Outcome<std::optional<LogMark>> LogBook::claim(const std::string& log, const std::string& identity,
                                               const Holds& holds) {
  claimed_stored_.reset();
  claimed_taken_.reset();
  claimed_identity_ = identity;
  claimed_log_ = log;
  for (std::size_t i = 0; i < taken_.size(); ++i) {
    if (identity.empty() || taken_[i].identity != identity) continue;
    // The same file as an earlier slot's: on from where that slot left it, unless it was
    // written anew in between.
    const Outcome<bool> held = holds(taken_[i].mark);
    if (!held) return Failure{held.reason()};
    claimed_taken_ = i;
    if (*held) return std::optional<LogMark>(taken_[i].mark);
    return std::optional<LogMark>();
  }
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < stored_.size(); ++i) {
    if (used_[i]) continue;
    const LogMark& mark = stored_[i];
    const bool own = !mark.log.empty() && mark.log == log;
    // A mark at the start of a log fits every log: it tells of no bytes but its own log's.
    if (!own && (mark.offset == 0 || (best && stored_[*best].offset >= mark.offset))) continue;
    const Outcome<bool> held = holds(mark);
    if (!held) return Failure{held.reason()};
    if (!*held) continue;
    best = i;
    if (own) break;
  }
  if (!best) return std::optional<LogMark>();
  used_[*best] = true;
  claimed_stored_ = best;
  return std::optional<LogMark>(stored_[*best]);
}

void LogBook::taken(LogMark mark) {
  if (claimed_taken_) {
    // One log, one mark: it keeps the name it was first taken by.
    mark.log = taken_[*claimed_taken_].mark.log;
    taken_[*claimed_taken_].mark = std::move(mark);
  } else {
    taken_.push_back({claimed_identity_, std::move(mark)});
  }
  claimed_stored_.reset();
  claimed_taken_.reset();
}

void LogBook::failed() {
  if (claimed_stored_) used_[*claimed_stored_] = false;
  claimed_stored_.reset();
  claimed_taken_.reset();
}

LogMarks LogBook::marks() const {
  LogMarks marks;
  for (const Taken& taken : taken_) marks.push_back(taken.mark);
  const std::size_t of_this_run = marks.size();
  for (std::size_t i = 0; i < stored_.size() && marks.size() < kMarksKept; ++i) {
    if (used_[i]) continue;
    // A log taken now under the name of a stored mark holds other bytes than that mark's:
    // its mark is the new one.
    const auto same_name = [&](const LogMark& mark) {
      return !mark.log.empty() && mark.log == stored_[i].log;
    };
    if (std::any_of(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(of_this_run),
                    same_name)) {
      continue;
    }
    marks.push_back(stored_[i]);
  }
  return marks;
}

}  // namespace qlx
