/*
 * Turns log marks into the text of LOGMARKS.DAT and back. Writing uses the current layout, while
 * reading also takes the first version, told apart by the first line, and brings its marks into
 * the same structure. Reading is all or nothing: the first line that does not fit ends it with its
 * number and what is wrong, and no marks are returned.
 */
#include "collect/log_marks.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qlx {
namespace {

constexpr std::string_view kFirstLine = "QLX_MORV log marks 2";
// The marks of the first version: one line per log slot, "slot offset head tail identity".
constexpr std::string_view kFirstLineOfVersion1 = "QLX_MORV log marks 1";
constexpr std::size_t kSlotsOfVersion1 = 9;

std::string hex(std::uint64_t value) {
  // Sixteen digits and the closing zero byte. The padding to full width matters, since
  // parse_fingerprint refuses a hash of any other length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string fingerprint_text(const Fingerprint& print) {
  return std::to_string(print.length) + ":" + hex(print.hash);
}

// A name with "%", CR and LF written as "%25", "%0D" and "%0A", so that it fits on a line.
std::string escaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (c == '%') {
      // The % must be escaped too, or a name that really contains "%0D" would come back with a CR
      // in it.
      text += "%25";
    } else if (c == '\r') {
      text += "%0D";
    } else if (c == '\n') {
      text += "%0A";
    } else {
      text += c;
    }
  }
  return text;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name += text[i];
      continue;
    }
    // A % at the very end gives an empty code, as i + 1 is then the size of the text, which substr
    // allows; it is refused like any unknown code. The codes are matched exactly, so "%0d" is
    // refused as well.
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") {
      name += '%';
    } else if (code == "0D") {
      name += '\r';
    } else if (code == "0A") {
      name += '\n';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return name;
}

// Reads the next field, up to a blank or the end of the line; false when there is none.
bool next_field(std::string_view& line, std::string_view& field) {
  if (line.empty()) return false;
  const std::size_t blank = line.find(' ');
  field = line.substr(0, blank);
  // The blank behind the field goes with it, so two blanks in a row make the next field empty,
  // which counts as missing.
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  return !field.empty();
}

template <typename Number>
bool parse_number(std::string_view text, Number& value, int base = 10) {
  // The whole text must be the number: from_chars stops at the first character that does not fit,
  // so "12x" is caught by the comparison of end, and a value too large for Number by the error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// A fingerprint of at most `most` bytes.
bool parse_fingerprint(std::string_view text, std::uintmax_t most, Fingerprint& print) {
  // The length is parsed before it is compared, and can exceed neither kFingerprintBytes nor the
  // bytes that the mark covers: with an offset of 10, a head of length 11 is refused.
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && parse_number(text.substr(0, colon), print.length) &&
         print.length <= kFingerprintBytes && print.length <= most &&
         text.size() - colon - 1 == 16 && parse_number(text.substr(colon + 1), print.hash, 16);
}

// One line of marks of this version; what is wrong with it, empty when nothing is.
std::string parse_mark(std::string_view line, LogMark& mark) {
  std::string_view offset;
  std::string_view head;
  std::string_view tail;
  std::string_view looked;
  std::string_view looked_tail;
  // Five fields, each with the blank behind it, then the name, which may be empty.
  const auto blanks = [](std::string_view text) {
    return std::count(text.begin(), text.end(), ' ');
  };
  // next_field also accepts a field that ends the line, so the blanks used up are counted: only
  // with five is the blank before the name there. An empty name thus passes if that blank stands,
  // and the name may hold blanks itself, being all that is left of the line.
  const auto blanks_of_line = blanks(line);
  if (!next_field(line, offset) || !next_field(line, head) || !next_field(line, tail) ||
      !next_field(line, looked) || !next_field(line, looked_tail) ||
      blanks_of_line - blanks(line) != 5) {
    return "has not the six fields of a mark";
  }
  if (!parse_number(offset, mark.offset)) return "has an offset that is no number";
  if (!parse_fingerprint(head, mark.offset, mark.head) ||
      !parse_fingerprint(tail, mark.offset, mark.tail)) {
    return "has fingerprints that do not fit its offset";
  }
  // The log was looked at no less far than it was taken, so looked may equal the offset but not
  // lie below it; looked_tail is bounded by looked, not by the offset.
  if (!parse_number(looked, mark.looked) || mark.looked < mark.offset ||
      !parse_fingerprint(looked_tail, mark.looked, mark.looked_tail)) {
    return "says wrongly how far the log was looked at";
  }
  const std::optional<std::string> name = unescaped(line);
  if (!name) return "names its log with a % that stands for nothing";
  mark.log = *name;
  return {};
}

// One line of the first version: "slot offset head tail identity".
std::string parse_mark_of_version1(std::string_view line, std::vector<bool>& slots, LogMark& mark) {
  std::string_view slot_text;
  std::string_view offset;
  std::string_view head;
  std::string_view tail;
  std::string_view identity;
  std::size_t slot = 0;
  if (!next_field(line, slot_text) || !next_field(line, offset) || !next_field(line, head) ||
      !next_field(line, tail) || !next_field(line, identity) || !line.empty()) {
    return "has not the five fields of a mark";
  }
  // The order of the tests keeps the index in range: slots is looked up only once slot is known to
  // lie between 1 and kSlotsOfVersion1.
  if (!parse_number(slot_text, slot) || slot < 1 || slot > kSlotsOfVersion1 || slots[slot - 1]) {
    return "has a slot that is not one of 1 to 9, or that another line has";
  }
  slots[slot - 1] = true;
  if (!parse_number(offset, mark.offset)) return "has an offset that is no number";
  if (!parse_fingerprint(head, mark.offset, mark.head) ||
      !parse_fingerprint(tail, mark.offset, mark.tail)) {
    return "has fingerprints that do not fit its offset";
  }
  // This layout has no separate field for how far the log was looked at, so the offset stands for
  // it. The identity is read but not kept, and mark.log stays empty, so LogBook can match such a
  // mark by its bytes only.
  mark.looked = mark.offset;
  mark.looked_tail = mark.tail;
  return {};
}

MarksReading refused(std::size_t line, std::string problem) {
  return {std::nullopt, line, std::move(problem)};
}

}  // namespace

// The 64-bit FNV-1a hash. Its results are stored in LOGMARKS.DAT, so a change here would make the
// stored marks fit no log any more.
Fingerprint fingerprint_of(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    // Without the cast, bytes from 0x80 on would be sign-extended where char is signed, and hash
    // differently there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return {bytes.size(), hash};
}

std::string marks_text(const LogMarks& marks) {
  std::string text(kFirstLine);
  text += "\r\n";
  for (const LogMark& mark : marks) {
    // The order is the one parse_mark reads; the name comes last because its blanks are not
    // escaped.
    text += std::to_string(mark.offset) + " " + fingerprint_text(mark.head) + " " +
            fingerprint_text(mark.tail) + " " + std::to_string(mark.looked) + " " +
            fingerprint_text(mark.looked_tail) + " " + escaped(mark.log) + "\r\n";
  }
  return text;
}

MarksReading parse_marks(std::string_view text) {
  LogMarks marks;
  std::vector<bool> slots(kSlotsOfVersion1, false);
  bool version1 = false;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find("\r\n");
    // The last line needs its CR LF as well, so a text that breaks off inside a line is refused
    // instead of giving a shortened name or number.
    if (end == std::string_view::npos) return refused(number, "is cut short");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (number == 1) {
      version1 = line == kFirstLineOfVersion1;
      if (line != kFirstLine && !version1) return refused(1, "is not \"QLX_MORV log marks 2\"");
      continue;
    }
    // Tested before the line is parsed, so exactly kMarksKept marks pass and one more line is
    // refused, whatever it holds.
    if (marks.size() == kMarksKept)
      return refused(number, "is one mark more than LOGMARKS.DAT keeps");
    LogMark mark;
    const std::string problem =
        version1 ? parse_mark_of_version1(line, slots, mark) : parse_mark(line, mark);
    if (!problem.empty()) return refused(number, problem);
    marks.push_back(std::move(mark));
  }
  if (number == 0) return refused(1, "is missing");
  return {std::move(marks), 0, {}};
}

}  // namespace qlx
