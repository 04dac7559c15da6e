// The durable move of GET: the speeds of TMPSPEED.DAT go to the end of SPEEDATA.TXT so that
// a run killed at any moment loses none and adds none twice. The move is made in this order:
//
//   1. The move record TMPSPEED.MOV is written with the lengths both files have, and synced.
//   2. The kept values are appended to SPEEDATA.TXT.
//   3. SPEEDATA.TXT is synced, then closed.
//   4. TMPSPEED.DAT is deleted (emptied when it cannot be deleted).
//   5. The move record is deleted (emptied when it cannot be deleted).
//
// A run killed before step 4 leaves the record and a TMPSPEED.DAT of the recorded length:
// the next GET cuts SPEEDATA.TXT back to its recorded length and moves the speeds again, so
// they are added once. Killed after step 4, the record no longer matches TMPSPEED.DAT, and
// the next GET only deletes it. A move that fails under the skip trap is undone at once:
// SPEEDATA.TXT gets back what it held and the speeds wait in TMPSPEED.DAT.
//
// A run killed while it wrote TMPSPEED.DAT (during the scan, before the move) can leave its
// last line cut short; the next GET sets that right before it adds its own speeds.
#pragma once

#include <cstdint>

#include "files/files.hpp"
#include "files/run_context.hpp"

namespace qlx {

// Step 1: writes the move record through to the disk; false when that could not be done.
bool begin_move(FileSystem& files, std::uintmax_t speed_data_size, std::uintmax_t temporary_size);
// Step 1 for the open files of a move: records the lengths of both. A failure goes to the
// trap in force; under the skip trap the move is then not made and false is returned.
bool record_move(RunContext& run, const OutFile& speed_data, const InFile& values);
// Gives SPEEDATA.TXT, open for appending, back what it held before the move; the record
// goes when that is done, and stays for the next run to use otherwise.
bool undo_move(RunContext& run, OutFile& speed_data);
// Step 4: deletes TMPSPEED.DAT, whose values have reached SPEEDATA.TXT. Left behind they
// would be added again by the next run, so a file that cannot be deleted is emptied. False
// when it is still there with its values; `removed` learns what the delete did.
bool discard_temporary_file(FileSystem& files, RemoveResult* removed = nullptr);
// Step 5: deletes the move record, or empties it when it cannot be deleted. False when it
// still tells of the move.
bool end_move(FileSystem& files);

// Sets right what an unfinished run left: undoes a half-done move and completes or drops a
// last line of TMPSPEED.DAT that was cut short. When that cannot be done the run stops,
// with a message, before it changes anything.
void repair_unfinished_run(RunContext& run);

}  // namespace qlx
