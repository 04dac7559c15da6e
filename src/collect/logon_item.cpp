// What one item of a log says about a logon.
#include "collect/logon_item.hpp"

#include <algorithm>
#include <limits>

#include "text/number_text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kLocal = "(local)";
constexpr std::string_view kLogin = "Login:";
// The search finds each text by the pair of bytes that ends it; from the position of the
// pair's first byte the text begins this many bytes before.
constexpr std::size_t kLocalBeforePair = kLocal.size() - 2;
constexpr std::size_t kLoginBeforePair = kLogin.size() - 2;
constexpr std::size_t kSpeedFrom = 9;  // the digits count from the tenth character on

struct TextsHeld {
  bool local = false;
  bool login = false;
};

// The texts an item holds. The search finds them by the pairs of bytes that end them, "l)"
// and "n:", which ordinary log text seldom holds, many positions at a time (the same search
// that passes over the items of a log that hold neither); only where a pair stands is the
// whole text compared. "(local)" decides it: an item that holds it is a local logon.
TextsHeld texts_held(std::string_view text) {
  TextsHeld held;
  const char* const data = text.data();
  const char* const end = data + text.size();
  for (const char* at = block_kernels::find_pair(data, end, kLogonTextEnds); at != end;
       at = block_kernels::find_pair(data, at + 1, end, kLogonTextEnds)) {
    const auto pair = static_cast<std::size_t>(at - data);
    if (at[0] == 'l' && pair >= kLocalBeforePair &&
        text.substr(pair - kLocalBeforePair).starts_with(kLocal)) {
      held.local = true;
      return held;
    }
    held.login = held.login || (at[0] == 'n' && pair >= kLoginBeforePair &&
                                text.substr(pair - kLoginBeforePair).starts_with(kLogin));
  }
  return held;
}

bool begins_with_digit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// What an item is, from the texts it holds, whether it begins with a digit, and, asked only
// where they decide it, whether its leading number is 0 and its speed: "(local)" decides
// first, then "Login:", which an item that begins with a 0 not written as a digit holds in
// vain.
template <typename LeadingZero, typename Speed>
Logon logon_by_rule(const TextsHeld& held, bool digit_first, LeadingZero leading_zero,
                    Speed speed) {
  if (held.local) return {LogonKind::local};
  if (!held.login) return {};
  if (!digit_first && leading_zero()) return {LogonKind::dropped};
  return {LogonKind::speed, speed()};
}

}  // namespace

void DigitRun::feed(std::string_view piece) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  // The digits stand in runs among other text: each run is found many bytes at a time. The
  // count is kept in a local, which the stores of digits cannot touch; once it is beyond
  // the range, more digits change nothing.
  std::size_t count = count_;
  while (count < kBeyondRange && (at = block_kernels::find_digit(at, end)) != end) {
    for (; at != end && count < kBeyondRange && *at >= '0' && *at <= '9'; ++at) {
      if (*at == '0' && count == 0) continue;
      significant_[count++] = *at;
    }
  }
  count_ = count;
}

float DigitRun::value() const {
  if (count_ == kBeyondRange) return std::numeric_limits<float>::max();
  // Up to 15 digits the whole number is exact in 64 bits, as leading_value gives it.
  if (count_ <= 15) {
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      whole = whole * 10 + static_cast<std::uint64_t>(significant_[i] - '0');
    }
    return to_single(static_cast<double>(whole));
  }
  return to_single(leading_value(std::string_view(significant_.data(), count_)));
}

float logon_speed(std::string_view text) {
  if (text.size() <= kSpeedFrom) return 0.0f;
  DigitRun digits;
  digits.feed(text.substr(kSpeedFrom));
  return digits.value();
}

Logon examine_item(std::string_view item) {
  const auto leading_zero = [item] {
    LeadingNumber leading;
    leading.feed(item);
    return leading.is_zero();
  };
  return logon_by_rule(texts_held(item), begins_with_digit(item), leading_zero,
                       [item] { return logon_speed(item); });
}

void LogonScan::feed(std::string_view piece) {
  if (local_ || piece.empty()) return;
  // A text that runs across the boundary begins among the last characters before the piece
  // and ends among its first ones.
  std::string joined(tail_, tail_size_);
  joined += piece.substr(0, kTail);
  const TextsHeld in_piece = texts_held(piece);
  const TextsHeld across = texts_held(joined);
  local_ = in_piece.local || across.local;
  if (local_) return;
  login_ = login_ || in_piece.login || across.login;

  if (length_ == 0) digit_first_ = begins_with_digit(piece);
  if (!leading_.ended() && !digit_first_) leading_.feed(piece);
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
  return logon_by_rule(
      {local_, login_}, digit_first_, [this] { return leading_.is_zero(); },
      [this] { return digits_.value(); });
}

}  // namespace qlx
