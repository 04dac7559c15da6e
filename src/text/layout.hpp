// Column arithmetic shared by the console and the output files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace qlx::layout {

inline constexpr std::int64_t kZoneWidth = 14;
// The width that tab_to and spaces take for a file, which has no line width of its own.
inline constexpr std::int64_t kFileWidth = 255;

// The columns a text takes in a file: one for each character of code 32 and above (ESC
// and the other control codes take none).
constexpr std::int64_t file_columns(std::string_view text) {
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

// Blanks from `column` to the next print-zone start (a whole zone from a zone start).
constexpr std::int64_t zone_blanks(std::int64_t column) {
  return kZoneWidth - (column - 1) % kZoneWidth;
}

// What tab_to(n) writes from `column` on a channel `width` columns wide: it aims at
// ((n - 1) mod width) + 1, n below 1 taken as 1; a column beyond that target first gets a
// line end, and the blanks then count from column 1.
struct TabStep {
  bool line_end;
  std::int64_t blanks;
};

constexpr TabStep tab_step(std::int64_t column, long n, std::int64_t width) {
  const std::int64_t target = (std::max<std::int64_t>(n, 1) - 1) % width + 1;
  if (column <= target) return {false, target - column};
  return {true, target - 1};
}

}  // namespace qlx::layout
