/*
 * Builds test inputs in memory: a small board's configuration lines, and log and speed texts whose
 * contents follow from a range of numbers. Nothing here touches the disk.
 */
#include "support/board.hpp"

namespace qlx::test {

std::vector<std::string> board_lines() {
  std::vector<std::string> lines = {
      "01.01.1997", "Night Harbour",
      "1",          "BULL3",
      "1;33;44m",   "44m",
      "CALLS1.LOG", "CALLS2.LOG",
      "-",          "-",
      "-",          "-",
      "-",          "-",
      "-",          "local",
      "1;37",       "2400",
      "0;36",       "9600",
      "1;36",       "14400",
      "1;32",       "28800",
      "1;35",
  };
  // The list above holds 25 lines, so ten more pairs bring it to exactly 45; with an even count
  // there the loop would overshoot to 46.
  while (lines.size() < 45) {
    lines.push_back("-");
    lines.push_back("0;37");
  }
  return lines;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Both ends are included, and a `first` above `last` gives an empty text.
std::string logons(int first, int last) {
  std::string lines;
  for (int speed = first; speed <= last; ++speed) {
    lines += "12:34:56 Login: Caller at " + std::to_string(speed) + " bps\r\n";
    lines += "12:40:00 Caller read the bulletins and left\r\n";
  }
  return lines;
}

std::string speeds(int first, int last) {
  std::string lines;
  for (int speed = first; speed <= last; ++speed) lines += std::to_string(speed) + "\r\n";
  return lines;
}

}  // namespace qlx::test
