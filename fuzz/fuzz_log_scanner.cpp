// The log scanner's rules on any item: the examination of an item in pieces must agree
// with that of the whole item, the leading number in pieces with leading_value, and the
// speed with the plain rule (the digits from the tenth character on, as one number).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collect/logon_item.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace {

bool same(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Feeds `text` to `sink` in pieces whose sizes come from `sizes`.
template <typename Sink>
void feed_in_pieces(std::string_view text, std::string_view sizes, Sink& sink) {
  std::size_t turn = 0;
  while (!text.empty()) {
    const std::size_t size =
        sizes.empty() ? text.size()
                      : 1 + static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % 13;
    sink.feed(text.substr(0, size));
    text.remove_prefix(std::min(size, text.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view sizes = input.substr(0, std::min<std::size_t>(4, input.size()));
  const std::string_view item = input.substr(sizes.size());

  // The speed: all digits from the tenth character on, read as one number.
  std::string digits;
  for (std::size_t at = 9; at < item.size(); ++at) {
    if (item[at] >= '0' && item[at] <= '9') digits += item[at];
  }
  if (!same(qlx::logon_speed(item), qlx::to_single(qlx::leading_value(digits)))) std::abort();

  // The leading number, whole and in pieces.
  qlx::LeadingNumber leading;
  feed_in_pieces(item, sizes, leading);
  const double whole = qlx::leading_value(item);
  if (!same(leading.value(), whole)) std::abort();
  if (leading.is_zero() != (whole == 0.0)) std::abort();

  // The examination, whole and in pieces, against the rules themselves.
  const qlx::Logon logon = qlx::examine_item(item);
  qlx::LogonScan scan;
  feed_in_pieces(item, sizes, scan);
  const qlx::Logon pieces = scan.result();
  if (logon.kind != pieces.kind || !same(logon.speed, pieces.speed)) std::abort();
  qlx::LogonKind expected = qlx::LogonKind::none;
  if (qlx::contains(item, "(local)")) {
    expected = qlx::LogonKind::local;
  } else if (qlx::contains(item, "Login:")) {
    const bool digit_first = !item.empty() && item[0] >= '0' && item[0] <= '9';
    expected = whole == 0.0 && !digit_first ? qlx::LogonKind::dropped : qlx::LogonKind::speed;
  }
  if (logon.kind != expected) std::abort();
  if (expected == qlx::LogonKind::speed && !same(logon.speed, qlx::logon_speed(item))) {
    std::abort();
  }
  return 0;
}
