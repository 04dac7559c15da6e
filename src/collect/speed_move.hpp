// What a GET that was killed part way leaves behind, and how the next GET sets it right.
//
// While the speeds of TMPSPEED.DAT are added to SPEEDATA.TXT, the move record TMPSPEED.MOV
// holds the lengths both files had before. A run killed before it has deleted TMPSPEED.DAT
// leaves the record behind: the next GET then cuts SPEEDATA.TXT back to its recorded
// length, so that the speeds, which TMPSPEED.DAT still holds, are added once and not twice.
// A run killed while it wrote TMPSPEED.DAT can leave a last line cut short; the next GET
// gives a whole speed its line end back and drops a part of one before it adds its own.
#pragma once

#include <cstdint>

#include "files/run_context.hpp"

namespace qlx {

// Writes the move record through to the disk; false when that could not be done.
bool begin_move(FileSystem& files, std::uintmax_t speed_data_size, std::uintmax_t temporary_size);
// Deletes the move record once the move is done or undone, or empties it when it cannot be
// deleted. False when it still tells of the move.
bool end_move(FileSystem& files);

// Sets right what an unfinished run left. When that cannot be done the run stops, with a
// message, before it changes anything.
void repair_unfinished_run(RunContext& run);

}  // namespace qlx
