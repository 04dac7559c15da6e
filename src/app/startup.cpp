#include "app/startup.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "app/command_word.hpp"
#include "app/configuration_report.hpp"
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

// Starts at 1 to leave out the program's name; no arguments give an empty line. Blanks inside an
// argument are not marked.
std::string joined_arguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string work_directory(const std::string& drive_root) {
  return platform::path_in(drive_root, kWorkDirectory);
}

std::string absolute_drive_root(const std::string& drive_root) {
  return platform::absolute_name(drive_root);
}

namespace {

// Stops the run, saying so, when the drive root is not a directory: only QLX_DRIVE can name
// one that is not there.
[[nodiscard]] std::optional<Stopped> require_drive_root(RunContext& run) {
  const std::string& drive_root = run.options.drive_root;
  errno = 0;
  const std::optional<std::string> kind = platform::entry_kind(drive_root);
  if (kind == "a directory") return std::nullopt;
  const int error = kind ? ENOTDIR : errno == 0 ? ENOENT : errno;
  run.console.text(
      " QLX_DRIVE names " + drive_root +
      (error == ENOENT ? ", which does not exist; make it first." : ", which is not a directory."));
  run.console.line_end();
  run.errors.line(drive_root + ": " + platform::error_text(error));
  return RunContext::stop_shown();
}

// Other users who may write the work directory may remove and replace the board's files
// there (what they leave in it is never followed); the run goes on, but standard error
// tells of it.
void warn_of_a_shared_work_directory(RunContext& run, const std::string& work) {
  std::string mode;
  if (!platform::writable_by_others(work, mode)) return;
  run.errors.line("warning: " + resolved_name(work) + " can be written by other users (mode " +
                  mode + "); chmod go-w " + resolved_name(work) + " keeps them out");
}

// The stop of every command whose configuration cannot be read. Once the work directory
// has been entered, standard error also names the starter configuration.
ConfigurationStop configuration_stop(bool entered) {
  return {{"; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory."},
          entered ? std::string("a starter configuration with a note on each item is ") +
                        kStarterConfiguration
                  : std::string()};
}

// The configuration of the work directory into `config`, with the colour bulletin's name:
// the plain one as DOS and Windows take it, without dots and blanks at its end, so that the
// two bulletins keep one name (BULLT. gives BULLT.GR), and ".GR". A configuration that
// cannot be read stops the run.
[[nodiscard]] std::optional<Stopped> board_configuration(RunContext& run, Configuration& config,
                                                         ItemLayout* layout = nullptr) {
  ConfigurationRead read = read_configuration(run.files, layout);
  if (!read.config) return configuration_stop(true).stop(run, read.failure);
  config = std::move(*read.config);
  config.colour_bulletin_file = without_trailing_dots(config.bulletin_file) + ".GR";
  return std::nullopt;
}

// Makes the work directory the current one; when it cannot be entered, the run stops as one
// whose configuration cannot be read. `make` creates the work directory first where it is
// missing; a failure to make it is told only by the failure to enter it.
[[nodiscard]] std::optional<Stopped> enter_work_directory(RunContext& run, bool make) {
  const std::string work = work_directory(run.options.drive_root);
  std::string not_made;  // why the work directory could not be made, when it is not there
  if (make) not_made = run.files.make_directory(work).reason();
  if (const Outcome<Done> entered = run.files.change_directory(work); !entered) {
    const std::string reason =
        not_made.empty() || not_made == platform::error_text(EEXIST) ? entered.reason() : not_made;
    return configuration_stop(false).stop(
        run, work + ": " + reason +
                 (run.options.drive_given ? "" : "; set QLX_DRIVE to a directory of yours"));
  }
  warn_of_a_shared_work_directory(run, work);
  return std::nullopt;
}

// The start of every command of the board: the drive root there, the work directory
// entered (made first when `make`), and the configuration read into `config`.
[[nodiscard]] std::optional<Stopped> enter_board(RunContext& run, bool make, Configuration& config,
                                                 ItemLayout* layout = nullptr) {
  if (std::optional<Stopped> stopped = require_drive_root(run)) return stopped;
  if (std::optional<Stopped> stopped = enter_work_directory(run, make)) return stopped;
  return board_configuration(run, config, layout);
}

// --config: the configuration read as every command reads it, and shown. Nothing is made
// or changed, and no lock is taken, so that it may look while a GET runs. The option is
// new, so its exit status tells how the reading went whatever QLX_EXIT_STATUS says.
void report_configuration(RunContext& run) {
  run.exit_status_always = true;
  ItemLayout layout;
  Configuration config;
  RunContext::end_if(enter_board(run, false, config, &layout));
  show_configuration(run, config, layout);
}

}  // namespace

std::vector<std::string> unknown_options(int argc, const char* const* argv) {
  std::vector<std::string> unknown;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.size() < 2 || argument.front() != '-') continue;
    if (std::find(std::begin(kOptions), std::end(kOptions), argument) == std::end(kOptions)) {
      unknown.emplace_back(argument);
    }
  }
  return unknown;
}

void run_program(RunContext& run, std::string_view command_line) {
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
  if (command_line == "--config") {
    report_configuration(run);
    return;
  }
  const std::string word = command_word(command_line);
  if (word == "CHK") {
    check_speed_data(run);
    return;
  }

  Configuration config;
  RunContext::end_if(enter_board(run, true, config));

  if (word == "BLT") {
    write_bulletin(run, config);
  } else if (word == "GET") {
    collect_speeds(run, config, configuration_stop(true));
  } else if (word == "RST") {
    reset_speed_data(run);
  } else {
    show_syntax_screen(run);
  }
}

}  // namespace qlx
