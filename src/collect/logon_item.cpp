#include "collect/logon_item.hpp"

#include <algorithm>
#include <limits>

#include "textio/number_text.hpp"
#include "textio/text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kLocal = "(local)";
constexpr std::string_view kLogin = "Login:";
constexpr std::size_t kSpeedFrom = 9;  // the digits count from the tenth character on
// A whole number of this many significant digits is at least 1E+39, beyond the 32-bit range.
constexpr std::size_t kBeyondRange = 40;

}  // namespace

void DigitRun::feed(std::string_view piece) {
  for (const char c : piece) {
    if (beyond_range_) return;
    if (c < '0' || c > '9' || (c == '0' && significant_.empty())) continue;
    significant_ += c;
    beyond_range_ = significant_.size() >= kBeyondRange;
  }
}

float DigitRun::value() const {
  if (beyond_range_) return std::numeric_limits<float>::max();
  return to_single(leading_value(significant_));
}

float logon_speed(std::string_view text) {
  DigitRun digits;
  if (text.size() > kSpeedFrom) digits.feed(text.substr(kSpeedFrom));
  return digits.value();
}

Logon examine_item(std::string_view item) {
  if (contains(item, kLocal)) return {LogonKind::local};
  if (!contains(item, kLogin)) return {};
  const float speed = logon_speed(item);
  if (leading_value(item) == 0.0) return {LogonKind::dropped};
  return {LogonKind::speed, speed};
}

void LogonScan::feed(std::string_view piece) {
  if (local_ || piece.empty()) return;
  // A text that runs across the boundary begins among the last characters before the piece
  // and ends among its first ones.
  std::string joined(tail_, tail_size_);
  joined += piece.substr(0, kTail);
  local_ = contains(piece, kLocal) || contains(joined, kLocal);
  if (local_) return;
  login_ = login_ || contains(piece, kLogin) || contains(joined, kLogin);

  if (!leading_.ended()) leading_.feed(piece);
  if (length_ + piece.size() > kSpeedFrom) {
    const std::uint64_t skip = length_ >= kSpeedFrom ? 0 : kSpeedFrom - length_;
    digits_.feed(piece.substr(static_cast<std::size_t>(skip)));
  }
  length_ += piece.size();

  // The new tail: the last characters of the piece, or of the old tail and a short piece.
  const std::string_view end = piece.size() >= kTail ? piece : std::string_view(joined);
  const std::string_view kept = end.substr(end.size() - std::min(end.size(), kTail));
  std::copy(kept.begin(), kept.end(), tail_);
  tail_size_ = kept.size();
}

Logon LogonScan::result() const {
  if (local_) return {LogonKind::local};
  if (!login_) return {};
  if (leading_.value() == 0.0) return {LogonKind::dropped};
  return {LogonKind::speed, digits_.value()};
}

}  // namespace qlx
