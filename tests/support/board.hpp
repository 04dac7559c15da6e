// Configuration files for tests.
#pragma once

#include <string>
#include <vector>

namespace qlx::test {

// The 45 configuration lines of a small board; tests change single lines.
std::vector<std::string> board_lines();

// Lines joined with CR LF, each line ended.
std::string crlf_lines(const std::vector<std::string>& lines);

}  // namespace qlx::test
