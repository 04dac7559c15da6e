#include "bulletin/bulletin.hpp"

#include <string>

#include "bulletin/bulletin_command.hpp"
#include "files/dos_names.hpp"
#include "files/refused_files.hpp"
#include "run/run_lock.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

void say(Console& console, const std::string& line) {
  console.text(line);
  console.line_end();
}

// The files no bulletin may replace: the program's own, and the logs of the active slots,
// whose logons would be gone (with log marks the logs are the only record of them).
RefusedFiles files_no_bulletin_replaces(RunContext& run, const Configuration& config) {
  RefusedFiles refused(run.files, kProgramFiles);
  for (std::size_t slot = 0; slot < config.log_file.size(); ++slot) {
    const std::string& log = config.log_file[slot];
    if (switched_off(log)) continue;
    refused.add_log(dos_file_name(log, run.options.drive_root, run.options.drive_given),
                    slot + 1);
  }
  return refused;
}

// A bulletin must never take the place of a file the program keeps, nor of a log: a
// bulletin_file that names SPEEDATA.TXT, however it is spelt (another letter case, a path, a
// link, the DOS way), would replace every speed with the bulletin, also before the file is
// there. Nor is a bulletin written to what is no file. False, after telling the operator,
// when one of the two bulletins is refused so.
bool bulletin_names_are_free(RunContext& run, const Configuration& config,
                             const BulletinFiles& files) {
  const std::pair<const std::string*, const std::string*> bulletins[] = {
      {&config.bulletin_file, &files.plain}, {&config.colour_bulletin_file, &files.colour}};
  for (const auto& [name, file] : bulletins) {
    const std::optional<BulletinRefusal> refusal = bulletin_refusal(run, config, *file);
    if (!refusal) continue;
    Console& console = run.console;
    console.line_end();
    say(console, " The bulletin_file item of INI_MORV.TXT (item 4) gives the bulletin " +
                     shown_name(*name, config) + ", which is " + refusal->shown + ".");
    say(console, " No bulletin has been written" +
                     (refusal->kept.empty() ? std::string(".")
                                            : ", and " + refusal->kept + " has been kept as it was."));
    say(console, " Your new bulletin is not ready for use. ");
    run.tell_failure("refused to write the bulletin " + resolved_name(*file) + ": it is " +
                     refusal->told);
    return false;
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

BulletinFiles bulletin_files(const RunContext& run, const Configuration& config) {
  const auto file = [&](const std::string& name) {
    return link_end(dos_file_name(name, run.options.drive_root, run.options.drive_given));
  };
  return {file(config.bulletin_file), file(config.colour_bulletin_file)};
}

std::optional<BulletinRefusal> bulletin_refusal(RunContext& run, const Configuration& config,
                                                const std::string& file) {
  if (const std::optional<RefusedFile> kept =
          files_no_bulletin_replaces(run, config).stood_for_by(file)) {
    return BulletinRefusal{kept->shown, kept->named, kept->told};
  }
  if (const std::optional<std::string> kind = not_a_file(file)) {
    return BulletinRefusal{*kind + ", not a file", "", *kind + ", not a file"};
  }
  return std::nullopt;
}

void write_bulletin(RunContext& run, const Configuration& config) {
  RunLock lock;
  RunContext::end_if(lock.take(run, ".", "\\QLX_PROG"));
  const BulletinFiles files = bulletin_files(run, config);
  if (!bulletin_names_are_free(run, config, files) || !spacer_rows_fit(run, config)) return;
  BulletinCommand command(run, config, files);
  command.write_bulletin_head();
  command.run_class_slots();
  command.write_summary();
}

}  // namespace qlx
