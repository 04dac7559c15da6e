// text/ turns bytes into items and numbers; here the small helpers on texts. Texts are byte
// strings; codes above 127 are code page 437 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/outcome.hpp"

namespace qlx {

// The end-of-file mark, code 26: the readable text of a file ends at the first one.
inline constexpr char kEndOfFileMark = 26;
// An append to a file begins at the first end-of-file mark within its last this many bytes.
inline constexpr std::size_t kEndOfFileMarkWindow = 128;

// Letters a to z become A to Z; every other byte stays as it is.
std::string upper_case(std::string_view text);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string repeated(std::string_view piece, int times);

// Where the whole lines among the bytes from `from` to `to` of a file end: behind the last
// line end (CR or LF) among them, or at `from` when they hold none. The bytes are read
// backwards, a block at a time, by `read` (the bytes from an offset, as many as asked);
// a failure when a read fails or gives fewer.
using BytesAt = std::function<Outcome<std::string>(std::uintmax_t offset, std::size_t count)>;
Outcome<std::uintmax_t> end_of_whole_lines(const BytesAt& read, std::uintmax_t from,
                                           std::uintmax_t to);

// True when both texts are the same but for the letter case of a to z, as DOS compares
// file names.
bool same_but_letter_case(std::string_view a, std::string_view b);

}  // namespace qlx
