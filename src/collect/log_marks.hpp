// Log marks: how far GET has taken each log, so that the next GET reads on from there and
// every logon counts once. A mark is the offset of the end of the last whole line taken,
// and what identifies the log there: a fingerprint of its first bytes and one of the bytes
// just before the offset (the system's identity of the file is only a hint). A log whose
// fingerprints no longer match, or that is shorter than its mark, was rotated or emptied,
// and is read from its start.
//
// The marks are kept in LOGMARKS.DAT in the work directory, text, one line per log slot:
//
//   QLX_MORV log marks 1
//   1 20480 1024:9f3a1c0e4b2d7a61 1024:0a1b2c3d4e5f6789 2049:1311
//
// the slot, the offset, the head and tail fingerprints (bytes hashed, then the hash), and
// the identity. They advance only in the durable move that takes the speeds to
// SPEEDATA.TXT (speed_move.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.hpp"

namespace qlx {

// The bytes of a log that a fingerprint covers at most: its first ones, or those before
// its mark.
inline constexpr std::size_t kFingerprintBytes = 1024;

struct Fingerprint {
  std::size_t length = 0;  // the bytes covered
  std::uint64_t hash = 0;  // their 64-bit FNV-1a hash

  bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint_of(std::string_view bytes);

struct LogMark {
  std::uintmax_t offset = 0;  // where the next scan begins: the end of the last whole line taken
  Fingerprint head;           // of the bytes from the start of the log, up to the offset
  Fingerprint tail;           // of the bytes just before the offset
  std::string identity;       // the system's identity of the file

  bool operator==(const LogMark&) const = default;
};

using LogMarks = std::array<std::optional<LogMark>, kLogSlots>;

// The text of LOGMARKS.DAT for these marks: the first line, then a line per slot that has a
// mark, in slot order.
std::string marks_text(const LogMarks& marks);
// The marks of such a text; nothing when it is not one.
std::optional<LogMarks> parse_marks(std::string_view text);

// The most bytes that LOGMARKS.DAT, or the marks in a move record, can hold.
inline constexpr std::size_t kMarksTextLimit = 4096;

}  // namespace qlx
