/*
 * Gathers kept lines in one buffer and passes them on in blocks, but the first line at once, so
 * that the callback runs early. A cursor and piece() fill the same buffer.
 */
#include "check/kept_lines.hpp"

#include <cstring>

namespace qlx {

KeptLines::KeptLines(OutFile& scratch, const std::function<void()>& first_written)
    : scratch_(scratch),
      first_written_(first_written),
      lines_(kGather + kLongestPrefix + KeyLookup::kLongestWord + 2) {}

char* KeptLines::gathered(char* end) {
  const auto gathered = static_cast<std::size_t>(end - lines_.data());
  if (gathered == gathered_) return end;
  gathered_ = gathered;
  if (gathered_ >= kGather || !written_) {
    a_line_ended_ = true;
    hand_over();
  }
  return gather_at();
}

void KeptLines::piece(std::string_view text) {
  if (text.empty()) return;
  if (gathered_ + text.size() > kGather) hand_over();
  // The buffer is already empty here, since a text over 65536 bytes forced the hand-over above, so
  // writing straight through keeps the order.
  if (text.size() > kGather) {
    scratch_.text(text);
    return;
  }
  std::memcpy(lines_.data() + gathered_, text.data(), text.size());
  gathered_ += text.size();
}

void KeptLines::end() {
  piece("\r\n");
  a_line_ended_ = true;
  if (!written_) hand_over();
}

void KeptLines::finish() {
  hand_over();
  // Still unset when no line was kept: the callback then runs here instead.
  if (!written_) {
    written_ = true;
    if (first_written_) first_written_();
  }
}

void KeptLines::hand_over() {
  if (gathered_ > 0) scratch_.text(std::string_view(lines_.data(), gathered_));
  gathered_ = 0;
  if (!written_ && a_line_ended_ && scratch_.column() == 1) {
    written_ = true;
    scratch_.flush();
    if (first_written_) first_written_();
  }
}

}  // namespace qlx
