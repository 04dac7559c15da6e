/*
 * Turns log marks into text and back, and computes the fingerprints they hold. Parsing is strict:
 * one malformed line rejects the whole text, so a caller gets all the marks or nothing. marks_text
 * and parse_marks must agree on the format, so a change to one needs the other.
 */
#include "collect/log_marks.hpp"

#include <charconv>
#include <cstdio>

namespace qlx {
namespace {

constexpr std::string_view kFirstLine = "QLX_MORV log marks 1";

std::string hex(std::uint64_t value) {
  // Sixteen digits and the terminator; the zero padding matters, as parse_fingerprint accepts
  // exactly 16 digits.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string fingerprint_text(const Fingerprint& print) {
  return std::to_string(print.length) + ":" + hex(print.hash);
}

// Reads the next field, up to a blank or the end of the line; false when there is none.
bool next_field(std::string_view& line, std::string_view& field) {
  // Two blanks in a row leave an empty field, which also counts as none.
  if (line.empty()) return false;
  const std::size_t blank = line.find(' ');
  field = line.substr(0, blank);
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  return !field.empty();
}

template <typename Number>
bool parse_number(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number must fill the whole text: "12x" stops at the x and is refused, as is a value too
  // large for its type.
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_fingerprint(std::string_view text, Fingerprint& print) {
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && parse_number(text.substr(0, colon), print.length) &&
         print.length <= kFingerprintBytes && text.size() - colon - 1 == 16 &&
         parse_number(text.substr(colon + 1), print.hash, 16);
}

}  // namespace

Fingerprint fingerprint_of(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return {bytes.size(), hash};
}

std::string marks_text(const LogMarks& marks) {
  std::string text(kFirstLine);
  text += "\r\n";
  for (std::size_t slot = 0; slot < marks.size(); ++slot) {
    if (!marks[slot]) continue;
    const LogMark& mark = *marks[slot];
    // An empty identity is written as "-", since next_field refuses an empty field. An identity
    // must hold no blank, or its line would have a sixth field and be refused.
    text += std::to_string(slot + 1) + " " + std::to_string(mark.offset) + " " +
            fingerprint_text(mark.head) + " " + fingerprint_text(mark.tail) + " " +
            (mark.identity.empty() ? "-" : mark.identity) + "\r\n";
  }
  return text;
}

std::optional<LogMarks> parse_marks(std::string_view text) {
  LogMarks marks;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;  // a line cut short
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    std::string_view slot_text, offset_text, head_text, tail_text, identity;
    std::size_t slot = 0;
    LogMark mark;
    // The order matters: the slot is known to be in range before `marks[slot - 1]` is looked at,
    // which then refuses a second line for the same slot.
    if (!next_field(line, slot_text) || !next_field(line, offset_text) ||
        !next_field(line, head_text) || !next_field(line, tail_text) ||
        !next_field(line, identity) || !line.empty() || !parse_number(slot_text, slot) ||
        slot < 1 || slot > marks.size() || marks[slot - 1] ||
        !parse_number(offset_text, mark.offset) || !parse_fingerprint(head_text, mark.head) ||
        !parse_fingerprint(tail_text, mark.tail)) {
      return std::nullopt;
    }
    if (identity != "-") mark.identity = identity;
    marks[slot - 1] = std::move(mark);
  }
  // Empty text is refused, while the first line alone gives a valid set without marks.
  if (first) return std::nullopt;
  return marks;
}

}  // namespace qlx
