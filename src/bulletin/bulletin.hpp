// BLT: counts the speeds and writes the plain and the colour bulletin.
#pragma once

#include <optional>
#include <string>

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The most empty framed rows that may stand before a class row: a bulletin is read on a
// caller's screen of 25 lines, and a spacer_rows beyond this is a slip of the pen (1E+20
// would write bulletins for ever). BLT refuses more.
inline constexpr float kMostSpacerRows = 100.0f;

void write_bulletin(RunContext& run, const Configuration& config);

// Where the two bulletins go: the files that they replace, their names as DOS found them and
// their links followed.
struct BulletinFiles {
  std::string plain;
  std::string colour;
};
BulletinFiles bulletin_files(const RunContext& run, const Configuration& config);

// Why BLT writes no bulletin to `file`, one of bulletin_files: a file of the program's own,
// a log of an active slot, or no file at all (a device, a FIFO, a directory).
struct BulletinRefusal {
  std::string shown;  // what the console calls the file: "the log of log_file slot 1"
  std::string kept;   // what the console says is kept: "SPEEDATA.TXT"; empty for no file
  std::string told;   // what standard error calls it: "the program's own /srv/bbs/..."
};
// Nothing when BLT may write the bulletin there.
std::optional<BulletinRefusal> bulletin_refusal(RunContext& run, const Configuration& config,
                                                const std::string& file);

}  // namespace qlx
