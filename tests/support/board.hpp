// Configuration files for tests.
#pragma once

#include <string>
#include <vector>

namespace qlx::test {

// The 45 configuration lines of a small board; tests change single lines.
std::vector<std::string> board_lines();

// Lines joined with CR LF, each line ended.
std::string crlf_lines(const std::vector<std::string>& lines);

// Log lines of logons with the speeds `first` to `last`, each speed its own, between lines
// that hold no logon.
std::string logons(int first, int last);
// SPEEDATA.TXT with the speeds `first` to `last` once each.
std::string speeds(int first, int last);

}  // namespace qlx::test
