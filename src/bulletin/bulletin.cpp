#include "bulletin/bulletin.hpp"

#include <string>

#include "bulletin/bulletin_command.hpp"
#include "files/run_lock.hpp"
#include "platform/platform.hpp"

namespace qlx {
namespace {

// A bulletin must never be written over a file the program keeps: a bulletin_file that
// names SPEEDATA.TXT, however it is spelt (another letter case, a path, a link, the DOS
// way), would replace every speed with the bulletin. False, after telling the operator,
// when one of the two bulletin names is such a file.
bool bulletin_names_are_free(RunContext& run, const Configuration& config) {
  for (const std::string* bulletin : {&config.bulletin_file, &config.colour_bulletin_file}) {
    for (const char* kept :
         {kSpeedDataFile, kTemporarySpeedFile, kMoveRecordFile, kConfigurationFile}) {
      if (!run.files.same_file(platform::dos_file_name(*bulletin), kept)) continue;
      Console& console = run.console;
      console.line_end();
      console.text(" The bulletin_file item of INI_MORV.TXT (item 4) gives the bulletin " +
                   *bulletin + ", which is the file " + kept + " in \\QLX_PROG.");
      console.line_end();
      console.text(" No bulletin has been written, and " + std::string(kept) +
                   " has been kept as it was.");
      console.line_end();
      console.text(" Your new bulletin is not ready for use. ");
      console.line_end();
      run.told_of_a_failure = true;
      return false;
    }
  }
  return true;
}

}  // namespace

void write_bulletin(RunContext& run, const Configuration& config) {
  const RunLock lock(run, ".", "\\QLX_PROG", RunLock::Mode::shared);
  if (!bulletin_names_are_free(run, config)) return;
  BulletinCommand command(run, config);
  command.write_bulletin_head();
  command.run_class_slots();
  command.write_summary();
}

}  // namespace qlx
