#include "bulletin/bulletin.hpp"

#include <string>

#include "bulletin/bulletin_command.hpp"
#include "files/dos_names.hpp"
#include "run/run_lock.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

void say(Console& console, const std::string& line) {
  console.text(line);
  console.line_end();
}

// A bulletin must never be written over a file the program keeps: a bulletin_file that
// names SPEEDATA.TXT, however it is spelt (another letter case, a path, a link, the DOS
// way), would replace every speed with the bulletin, also before the file is there. False,
// after telling the operator, when one of the two bulletin names is such a file.
bool bulletin_names_are_free(RunContext& run, const Configuration& config) {
  for (const std::string* bulletin : {&config.bulletin_file, &config.colour_bulletin_file}) {
    const std::string resolved = dos_file_name(*bulletin, run.options.drive_root);
    if (const char* kept = kept_file_named(run.files, resolved, kProgramFiles)) {
      Console& console = run.console;
      console.line_end();
      say(console, " The bulletin_file item of INI_MORV.TXT (item 4) gives the bulletin " +
                       shown_name(*bulletin, config) + ", which is the file " + kept +
                       " in \\QLX_PROG.");
      say(console,
          " No bulletin has been written, and " + std::string(kept) + " has been kept as it was.");
      say(console, " Your new bulletin is not ready for use. ");
      run.tell_failure("refused to write the bulletin " + resolved_name(resolved) +
                       ": it is the program's own " + resolved_name(kept));
      return false;
    }
  }
  return true;
}

// False, after telling the operator, when spacer_rows asks for more empty rows than a
// bulletin may have.
bool spacer_rows_fit(RunContext& run, const Configuration& config) {
  if (!(config.spacer_rows > kMostSpacerRows)) return true;
  Console& console = run.console;
  const std::string rows = number_text(config.spacer_rows);
  console.line_end();
  say(console, " The spacer_rows item of INI_MORV.TXT (item 3) is" + rows + ", but at most" +
                   number_text(kMostSpacerRows) + " empty rows may stand before a row.");
  say(console, " No bulletin has been written.");
  say(console, " Your new bulletin is not ready for use. ");
  run.tell_failure(resolved_name(kConfigurationFile) + ": spacer_rows (item 3) is" + rows +
                   ", more than" + number_text(kMostSpacerRows));
  return false;
}

}  // namespace

void write_bulletin(RunContext& run, const Configuration& config) {
  const RunLock lock(run, ".", "\\QLX_PROG", RunLock::Mode::shared);
  if (!bulletin_names_are_free(run, config) || !spacer_rows_fit(run, config)) return;
  BulletinCommand command(run, config);
  command.write_bulletin_head();
  command.run_class_slots();
  command.write_summary();
}

}  // namespace qlx
