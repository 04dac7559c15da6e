// Log marks: how far GET has taken each log, so that the next GET reads on from there and
// every logon counts once. A mark belongs to a log, not to a log slot: it holds the log's
// name as resolved, the offset of the end of the last whole line taken, and what shows that
// a file still holds that log: a fingerprint of its first bytes and one of the bytes just
// before the offset. A file that holds those bytes is read on from the offset, whichever
// file it is and in whichever slot; a log that is shorter than its mark, or whose
// fingerprints no longer match, is another log (rotated, emptied, written anew) and is read
// from its start. A mark also says how far beyond the offset the log was looked at without
// a line end, so that a long last line is not searched again every night.
//
// The marks are kept in LOGMARKS.DAT in the work directory, text, one line per log:
//
//   QLX_MORV log marks 2
//   20480 1024:9f3a1c0e4b2d7a61 1024:0a1b2c3d4e5f6789 20500 1024:5e5f60616263646f
//   /srv/bbs/BOARD/CALLS1.LOG
//
// the offset, the head and tail fingerprints (bytes hashed, then the hash), how far the log
// was looked at and the fingerprint of the bytes before there, and the name, in which "%",
// CR and LF stand as "%25", "%0D" and "%0A". The marks of the first version, one line per
// slot, are read as marks without a name. The marks advance only in the durable move that
// takes the speeds to SPEEDATA.TXT (speed_move.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  std::string log;            // the log's name as resolved; empty in a mark of the first version
  std::uintmax_t offset = 0;  // where the next scan begins: the end of the last whole line taken
  Fingerprint head;           // of the bytes from the start of the log, up to the offset
  Fingerprint tail;           // of the bytes just before the offset
  std::uintmax_t looked = 0;  // the bytes from the offset up to here hold no line end
  Fingerprint looked_tail;    // of the bytes just before `looked`

  bool operator==(const LogMark&) const = default;
};

// The marks of a board, those of the logs taken last first.
using LogMarks = std::vector<LogMark>;

// The most marks that LOGMARKS.DAT keeps: those of the logs of the nine slots, and of logs
// that no slot names now (switched off, renamed), up to this number.
inline constexpr std::size_t kMarksKept = 32;

// The text of LOGMARKS.DAT for these marks: the first line, then a line per mark.
std::string marks_text(const LogMarks& marks);

// What a text of marks reads as: the marks, or the line that is wrong and what is wrong
// with it.
struct MarksReading {
  std::optional<LogMarks> marks;
  std::size_t line = 0;  // from 1
  std::string problem;
};
MarksReading parse_marks(std::string_view text);

// The most bytes that LOGMARKS.DAT, or the marks in a move record, can hold.
inline constexpr std::size_t kMarksTextLimit = std::size_t{1} << 20;

}  // namespace qlx
