// The durable move of GET: the speeds of TMPSPEED.DAT go to the end of SPEEDATA.TXT so that
// a run killed at any moment, or cut off by a loss of power, loses none and adds none
// twice. The move is made in this order; each step that creates, renames or deletes a file
// is followed by a sync of the work directory:
//
//   1. The move record TMPSPEED.MOV is written with the lengths both files have and, with
//      log marks on, the marks the logs will have once the move is done; it is synced.
//      SPEEDATA.TXT is open by then (made when it was missing), so the sync of the
//      directory that follows puts its name on the disk too.
//   2. The kept values are appended to SPEEDATA.TXT.
//   3. SPEEDATA.TXT is synced.
//   4. With log marks on: the new marks are written to LOGMARKS.NEW, synced, and renamed to
//      LOGMARKS.DAT. From here on the move is done.
//   5. SPEEDATA.TXT is closed and TMPSPEED.DAT deleted (emptied when it cannot be deleted).
//   6. The move record is deleted (emptied when it cannot be deleted).
//
// Without log marks a run killed before step 5 leaves the record and a TMPSPEED.DAT of the
// recorded length: the next GET cuts SPEEDATA.TXT back to its recorded length and moves the
// speeds again, so they are added once. Killed after step 5, the record no longer matches
// TMPSPEED.DAT, and the next GET only deletes it. With log marks the next GET looks at the
// marks instead: when LOGMARKS.DAT holds those of the record the move was done, else
// SPEEDATA.TXT is cut back and the old marks stay, so the logons are read from the logs
// again; TMPSPEED.DAT goes either way. A move that fails is undone at once: SPEEDATA.TXT
// gets back what it held, and the speeds wait in TMPSPEED.DAT (without marks) or in the
// logs (with them).
//
// A run killed while it wrote TMPSPEED.DAT (during the scan, before the move) can leave its
// last line cut short; the next GET sets that right before it adds its own speeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "collect/log_marks.hpp"
#include "config/configuration.hpp"
#include "files/files.hpp"
#include "run/run_context.hpp"

namespace qlx {

// What GET has in hand when it moves the speeds: with log marks on, the marks the logs
// have once the speeds are moved.
struct Collected {
  std::optional<LogMarks> marks;
  // When GET scanned no log (every slot is switched off): the stop of a configuration that
  // cannot be read, with which a failing step of the move stops the run. Else the move goes
  // on past a failing step, and tells of it.
  const ConfigurationStop* unreadable = nullptr;
};

// Closes `speeds` (TMPSPEED.DAT) and moves its values that can be speeds (see ValueFilter)
// to the end of SPEEDATA.TXT, with a progress character for each, then shows the closing lines and
// deletes TMPSPEED.DAT. With log marks, the marks advance in the same durable move. When
// not every value could be moved, SPEEDATA.TXT is given back what it held and the marks
// stay; without marks TMPSPEED.DAT is kept for the next run, with them the logs stay the
// record.
[[nodiscard]] std::optional<Stopped> move_speeds(RunContext& run, OutFile& speeds,
                                                 const Collected& collected);

// For a board that takes up log marks: moves the values that an earlier GET without them
// left in TMPSPEED.DAT to the end of SPEEDATA.TXT, as move_speeds moves them, with a
// progress character for each, and deletes TMPSPEED.DAT, before anything is taken from the logs.
// When that cannot be done the run stops, with SPEEDATA.TXT as it was and the values still waiting.
[[nodiscard]] std::optional<Stopped> add_waiting_speeds(RunContext& run);

// The steps of the move, one by one.

// Step 1, once SPEEDATA.TXT and TMPSPEED.DAT are both open: records the lengths of both and
// the marks, if any. What failed, as standard error tells it; nothing when the move is recorded.
std::optional<std::string> record_move(RunContext& run, const std::optional<LogMarks>& marks);
// Step 4: the new marks written through to LOGMARKS.DAT.
enum class MarksAdvance {
  kept,      // the old marks are in force: the move is not done
  advanced,  // the new marks are in force, on the disk
  unsure,    // the new marks are in force, but the directory could not be synced: the
             // record stays for the next run, which finishes the move
};
MarksAdvance advance_marks(RunContext& run, const LogMarks& marks);
// Gives SPEEDATA.TXT, open for appending, back what it held before the move; the record
// goes when that is done, and stays for the next run to use otherwise.
bool undo_move(RunContext& run, OutFile& speed_data);
// Step 5: deletes TMPSPEED.DAT, whose values have reached SPEEDATA.TXT or are left to the
// logs. Left behind they would be added again by the next run, so a file that cannot be
// deleted is emptied. A failure, for the reason it could not be deleted, when it is still
// there with its values.
enum class Discarded { removed, missing, emptied };
Outcome<Discarded> discard_temporary_file(FileSystem& files);
// Step 6: deletes the move record, or empties it when it cannot be deleted. A failure when
// it still tells of the move.
Outcome<Done> end_move(FileSystem& files);

// Sets right what an unfinished run left: finishes or undoes a half-done move and, when
// speeds wait in TMPSPEED.DAT for this run (`speeds_wait`), completes or drops a last line
// of it that was cut short. When that cannot be done the run stops, with a message, before
// it changes anything.
[[nodiscard]] std::optional<Stopped> repair_unfinished_run(RunContext& run, bool speeds_wait);

// The marks of LOGMARKS.DAT into `stored`; nothing when there is no such file. A file that
// cannot be read, or holds no marks, stops the run before anything changes, and standard
// error says why (for marks that are wrong, which line is and what is wrong with it).
[[nodiscard]] std::optional<Stopped> read_log_marks(RunContext& run,
                                                    std::optional<LogMarks>& stored);

}  // namespace qlx
