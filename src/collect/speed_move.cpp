#include "collect/speed_move.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "config/board_files.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

struct MoveRecord {
  std::uintmax_t speed_data_size = 0;
  std::uintmax_t temporary_size = 0;
};

std::optional<MoveRecord> read_move_record(FileSystem& files) {
  const std::optional<std::string> text = files.read_at(kMoveRecordFile, 0, 64);
  if (!text) return std::nullopt;
  MoveRecord record;
  const char* const end = text->data() + text->size();
  const auto first = std::from_chars(text->data(), end, record.speed_data_size);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return std::nullopt;
  const auto second = std::from_chars(first.ptr + 1, end, record.temporary_size);
  if (second.ec != std::errc()) return std::nullopt;
  return record;
}

// Undoes the part of a move that an unfinished run made, if it made one. False when the
// record is there and cannot be carried out.
bool undo_unfinished_move(FileSystem& files) {
  if (!files.exists(kMoveRecordFile)) return true;
  // A record that does not read whole was being written when the run ended: nothing had
  // been added yet.
  if (const std::optional<MoveRecord> record = read_move_record(files)) {
    // A TMPSPEED.DAT of another length is one that the move emptied, or a new one.
    if (files.size(kTemporarySpeedFile) == record->temporary_size) {
      const std::optional<std::uintmax_t> now = files.size(kSpeedDataFile);
      if (now && *now > record->speed_data_size &&
          !files.resize(kSpeedDataFile, record->speed_data_size)) {
        return false;
      }
    }
  }
  return files.remove(kMoveRecordFile) == RemoveResult::removed;
}

// Sets right a last line of TMPSPEED.DAT that has no line end: the program writes every
// speed with its line end in one write, so such a line was cut short as it was written,
// and is dropped, however long it is. Any line end the reader knows (CR, LF, CR LF, LF CR)
// ends a whole value. The readable text ends where the next append will begin: at an
// end-of-file mark in the last 128 bytes, or at the end. The last line end is looked for
// backwards in blocks, as far as the file goes. False when the file cannot be set right.
bool complete_last_line(FileSystem& files) {
  // Only a regular file can hold a speed; any other is left to the open that follows.
  const std::optional<std::uintmax_t> size = files.size(kTemporarySpeedFile);
  if (!size || *size == 0) return true;
  constexpr std::size_t kBlock = 4096;
  constexpr std::size_t kMarkWindow = 128;
  std::uintmax_t block_end = *size;
  for (bool last = true; block_end > 0; last = false) {
    const std::uintmax_t start = block_end - std::min<std::uintmax_t>(block_end, kBlock);
    std::optional<std::string> block =
        files.read_at(kTemporarySpeedFile, start, static_cast<std::size_t>(block_end - start));
    if (!block || block->size() != block_end - start) return false;
    if (last) {
      const std::size_t mark =
          block->find(kEndOfFileMark, block->size() - std::min(block->size(), kMarkWindow));
      if (mark != std::string::npos) block->resize(mark);
      if (!block->empty() && (block->back() == '\r' || block->back() == '\n')) return true;
      if (block->empty() && start == 0) return true;
    }
    const std::size_t line_end = block->find_last_of("\r\n");
    if (line_end != std::string::npos)
      return files.resize(kTemporarySpeedFile, start + line_end + 1);
    block_end = start;
  }
  return files.resize(kTemporarySpeedFile, 0);
}

}  // namespace

bool begin_move(FileSystem& files, std::uintmax_t speed_data_size, std::uintmax_t temporary_size) {
  const std::string text =
      std::to_string(speed_data_size) + " " + std::to_string(temporary_size) + "\r\n";
  const std::unique_ptr<ByteSink> record = files.open_write(kMoveRecordFile);
  if (record == nullptr) return false;
  const bool written = record->write(text.data(), text.size()) && record->sync();
  return record->close() && written;
}

bool end_move(FileSystem& files) {
  if (files.remove(kMoveRecordFile) != RemoveResult::failed) return true;
  // Emptied, the record tells of no move.
  const std::unique_ptr<ByteSink> emptied = files.open_write(kMoveRecordFile);
  return emptied != nullptr && emptied->close();
}

bool discard_temporary_file(FileSystem& files, RemoveResult* removed) {
  const RemoveResult result = files.remove(kTemporarySpeedFile);
  if (removed != nullptr) *removed = result;
  if (result != RemoveResult::failed) return true;
  const auto emptied = files.open_write(kTemporarySpeedFile);
  return emptied != nullptr && emptied->close();
}

bool undo_move(RunContext& run, OutFile& speed_data) {
  const bool undone = !speed_data.is_open() || speed_data.undo_append();
  if (undone) end_move(run.files);
  return undone;
}

bool record_move(RunContext& run, const OutFile& speed_data, const InFile& values) {
  if (!speed_data.is_open() || !values.is_open()) return false;
  const auto speed_data_size = run.files.size(kSpeedDataFile);
  const auto temporary_size = run.files.size(kTemporarySpeedFile);
  if (speed_data_size && temporary_size &&
      begin_move(run.files, *speed_data_size, *temporary_size)) {
    return true;
  }
  run.traps.fail("record the move in TMPSPEED.MOV");
  return false;
}

void repair_unfinished_run(RunContext& run) {
  if (undo_unfinished_move(run.files) && complete_last_line(run.files)) return;
  run.traps.install_stop(
      {" An earlier GET did not finish, and what it left could not be set right.",
       " Please look at SPEEDATA.TXT, TMPSPEED.DAT and TMPSPEED.MOV in \\QLX_PROG."});
  run.traps.fail("set right what an earlier GET left");
}

}  // namespace qlx
