// Helpers for looking at the bulletin files in tests: their lines, the text a screen shows
// of a colour line, and the columns of a line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qlx::test {

inline const std::string kFull = "\xDB";
inline const std::string kUpper = "\xDF";
inline const std::string kLower = "\xDC";
inline const std::string kLeft = "\xDD";
inline const std::string kRight = "\xDE";
inline const std::string kDouble = "\xCD";

inline std::string times(const std::string& piece, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += piece;
  return result;
}

// The lines of a file written by the program: each must end with CR LF, and nothing may
// follow the last; a CR or LF elsewhere is a fault.
inline std::vector<std::string> file_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text after the last line end: " << bytes.substr(start);
      break;
    }
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "lone CR or LF in " << line;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// What a screen shows of a colour line: the line without its ESC "[" ... sequences.
inline std::string visible(std::string_view line) {
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() &&
             !((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z'))) {
        ++i;
      }
      continue;
    }
    shown += line[i];
  }
  return shown;
}

// The `count` characters of `line` from column `column` on (columns from 1).
inline std::string at(const std::string& line, std::size_t column, std::size_t count = 1) {
  if (column - 1 >= line.size()) return {};
  return line.substr(column - 1, count);
}

inline std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace qlx::test
