// What one item of a log says about a logon.
#include "collect/logon_item.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "text/byte_scan.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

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

// The search for the two texts looks for the pairs of bytes that end them, "n:" and "l)",
// which ordinary log text seldom holds, many positions at a time; only where a pair stands
// is the whole text compared. A window finds the pairs that begin at its `size` positions
// (reading one byte beyond), one bit per position or per byte of a word.
struct WordWindow {
  static constexpr std::size_t size = 8;
  static constexpr int bits_per_position = 8;
  static std::uint64_t pairs(const char* at) {
    using byte_scan::bytes_equal;
    const std::uint64_t first = byte_scan::load_word(at);
    const std::uint64_t second = byte_scan::load_word(at + 1);
    return (bytes_equal(first, 'n') & bytes_equal(second, ':')) |
           (bytes_equal(first, 'l') & bytes_equal(second, ')'));
  }
  static std::size_t position(std::uint64_t found) {
    return static_cast<std::size_t>(std::countr_zero(found) >> 3);
  }
};

#if defined(QLX_SSE2)
struct VectorWindow {
  static constexpr std::size_t size = 16;
  static constexpr int bits_per_position = 1;
  static std::uint64_t pairs(const char* at) {
    const auto equal = [](__m128i bytes, char c) {
      return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
    };
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i login = _mm_and_si128(equal(first, 'n'), equal(second, ':'));
    const __m128i local = _mm_and_si128(equal(first, 'l'), equal(second, ')'));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(login, local)));
  }
  static std::size_t position(std::uint64_t found) {
    return static_cast<std::size_t>(std::countr_zero(found));
  }
};
#endif

class TextSearch {
 public:
  explicit TextSearch(std::string_view text) : text_(text) {}

  TextsHeld run() {
    const std::size_t size = text_.size();
    if (size < kLogin.size()) return held_;
#if defined(QLX_SSE2)
    if (size > VectorWindow::size) {
      in_windows<VectorWindow>();
      return held_;
    }
#endif
    if (size > WordWindow::size) {
      in_windows<WordWindow>();
      return held_;
    }
    for (std::size_t at = 0; at + 1 < size; ++at) {
      if ((text_[at + 1] == ':' || text_[at + 1] == ')') && compare(at)) break;
    }
    return held_;
  }

 private:
  // Compares the text whose last pair begins at `at`; true when the search is over, as
  // "(local)" decides it.
  bool compare(std::size_t at) {
    if (text_[at + 1] == ')') {
      held_.local =
          at >= kLocalBeforePair && text_.substr(at - kLocalBeforePair, kLocal.size()) == kLocal;
      return held_.local;
    }
    held_.login = held_.login || (at >= kLoginBeforePair &&
                                  text_.substr(at - kLoginBeforePair, kLogin.size()) == kLogin);
    return false;
  }

  // For a text longer than a window: window after window, and a last one that ends with
  // the text, passing over the positions already seen.
  template <typename Window>
  void in_windows() {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = 0;
    for (; size - at > Window::size; at += Window::size) {
      for (std::uint64_t found = Window::pairs(data + at); found != 0; found &= found - 1) {
        if (compare(at + Window::position(found))) return;
      }
    }
    if (at + 1 >= size) return;
    const std::size_t last = size - Window::size - 1;
    const auto seen = static_cast<int>(at - last) * Window::bits_per_position;
    for (std::uint64_t found = (Window::pairs(data + last) >> seen) << seen; found != 0;
         found &= found - 1) {
      if (compare(last + Window::position(found))) return;
    }
  }

  std::string_view text_;
  TextsHeld held_;
};

TextsHeld texts_held(std::string_view text) {
  return TextSearch(text).run();
}

bool begins_with_digit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

}  // namespace

void DigitRun::feed(std::string_view piece) {
  for (const char c : piece) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9 || (digit == 0 && count_ == 0)) continue;
    if (count_ == kBeyondRange) return;
    significant_[count_++] = c;
  }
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
  text.remove_prefix(kSpeedFrom);
  // Up to 15 significant digits the whole number is exact in 64 bits, as leading_value
  // gives it; a longer run goes the slower way.
  std::uint64_t whole = 0;
  int significant = 0;
  for (const char c : text) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) continue;
    whole = whole * 10 + digit;
    significant += whole != 0 ? 1 : 0;
    if (significant > 15) {
      DigitRun digits;
      digits.feed(text);
      return digits.value();
    }
  }
  return to_single(static_cast<double>(whole));
}

Logon examine_item(std::string_view item) {
  const TextsHeld held = texts_held(item);
  if (held.local) return {LogonKind::local};
  if (!held.login) return {};
  if (!begins_with_digit(item)) {
    LeadingNumber leading;
    leading.feed(item);
    if (leading.is_zero()) return {LogonKind::dropped};
  }
  return {LogonKind::speed, logon_speed(item)};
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
  if (local_) return {LogonKind::local};
  if (!login_) return {};
  if (!digit_first_ && leading_.is_zero()) return {LogonKind::dropped};
  return {LogonKind::speed, digits_.value()};
}

}  // namespace qlx
