#include "app/startup.hpp"

#include <filesystem>

#include "app/command_word.hpp"
#include "app/reset.hpp"
#include "app/syntax_screen.hpp"
#include "app/version.hpp"
#include "bulletin/bulletin.hpp"
#include "check/check.hpp"
#include "collect/collect.hpp"
#include "config/configuration.hpp"
#include "files/dos_names.hpp"
#include "platform/platform.hpp"

namespace qlx {

std::string joined_arguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string work_directory(const std::string& drive_root) {
  return (std::filesystem::path(drive_root) / kWorkDirectory).string();
}

std::string absolute_drive_root(const std::string& drive_root) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(drive_root, error);
  return error ? drive_root : absolute.lexically_normal().string();
}

namespace {

// Other users who may write the work directory may remove and replace the board's files
// there (what they leave in it is never followed); the run goes on, but standard error
// tells of it.
void warn_of_a_shared_work_directory(RunContext& run, const std::string& work) {
  std::string mode;
  if (!platform::writable_by_others(work, mode)) return;
  run.errors.line("warning: " + resolved_name(work) + " can be written by other users (mode " +
                  mode + "); chmod go-w " + resolved_name(work) + " keeps them out");
}

}  // namespace

void run_program(RunContext& run, std::string_view command_line) {
  const std::string& drive_root = run.options.drive_root;
  run.date_string = day_month_year(run.clock.now());
  run.version_string = kVersionString;
  // A newcomer may ask the program what it is before there is any configuration.
  if (command_line == "--help" || command_line == "-h") {
    show_help(run);
    return;
  }
  if (command_line == "--version" || command_line == "-V") {
    show_version(run);
    return;
  }
  const std::string word = command_word(command_line);
  if (word == "CHK") {
    check_speed_data(run);
    return;
  }

  // Only QLX_DRIVE can name a drive root that is not there.
  std::error_code error;
  const auto root = std::filesystem::status(drive_root, error);
  if (!std::filesystem::is_directory(root)) {
    const bool missing = root.type() == std::filesystem::file_type::not_found;
    run.console.text(
        " QLX_DRIVE names " + drive_root +
        (missing ? ", which does not exist; make it first." : ", which is not a directory."));
    run.console.line_end();
    run.errors.line(drive_root + ": " + (error ? error.message() : platform::error_text(ENOTDIR)));
    throw ProgramEnd{};
  }
  const std::string work = work_directory(drive_root);
  run.traps.install_skip();
  std::string not_made;  // why the work directory could not be made, when it is not there
  if (!run.files.make_directory(work)) {
    not_made = run.files.failure_reason();
    run.traps.fail("create " + work);
  }

  run.traps.install_stop(
      {"; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory."});
  if (!run.files.change_directory(work)) {
    const std::string reason = not_made.empty() || not_made == platform::error_text(EEXIST)
                                   ? run.files.failure_reason()
                                   : not_made;
    run.traps.fail("enter " + work,
                   work + ": " + reason +
                       (run.options.drive_given ? "" : "; set QLX_DRIVE to a directory of yours"));
  }
  warn_of_a_shared_work_directory(run, work);
  Configuration config = read_configuration(run);
  // As DOS and Windows take the plain name, without dots and blanks at its end, so that the
  // two bulletins keep one name (BULLT. gives BULLT.GR).
  config.colour_bulletin_file = without_trailing_dots(config.bulletin_file) + ".GR";

  if (word == "BLT") {
    write_bulletin(run, config);
  } else if (word == "GET") {
    collect_speeds(run, config);
  } else if (word == "RST") {
    reset_speed_data(run);
  } else {
    show_syntax_screen(run);
  }
}

}  // namespace qlx
