// The one pass of BLT over the speed data, and its counts as the 32-bit floats the bulletin
// shows.
#pragma once

#include <cstdint>

#include "bulletin/key_counts.hpp"
#include "files/files.hpp"

namespace qlx {

// One pass over a file open for reading.
struct ItemCounts {
  std::uint64_t items = 0;
  bool failed = false;  // a step failed (the file not open included); the counts stop there
};

// Counts the items of `file` up to its end into `counts`, and closes the file. A failing
// step goes to the file's reporter, and the counts stop there.
ItemCounts count_items(InFile& file, KeyCounts& counts);

// A count kept as a 32-bit float that is increased by 1 `count` times: exact up to 2 to
// the power 24, where adding 1 no longer changes it.
float float_count(std::uint64_t count);

}  // namespace qlx
