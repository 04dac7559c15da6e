#include "app/startup.hpp"

#include <filesystem>

#include "app/command_word.hpp"
#include "app/version.hpp"
#include "bulletin/bulletin.hpp"
#include "check/check.hpp"
#include "collect/collect.hpp"
#include "config/configuration.hpp"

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

void run_program(RunContext& run, std::string_view command_line) {
  const std::string& drive_root = run.options.drive_root;
  run.date_string = day_month_year(run.clock.now());
  run.version_string = kVersionString;
  // A newcomer may ask the program what it is before there is any configuration.
  if (command_line == "--help" || command_line == "-h") {
    show_syntax_screen(run);
    return;
  }
  if (command_line == "--version" || command_line == "-V") {
    run.console.text(run.version_string);
    run.console.line_end();
    return;
  }
  const std::string word = command_word(command_line);
  if (word == "CHK") {
    check_speed_data(run);
    return;
  }

  // Only QLX_DRIVE can name a drive root that is not there.
  std::error_code error;
  if (!std::filesystem::is_directory(drive_root, error)) {
    run.console.text(" QLX_DRIVE names " + drive_root + ", which is not a directory.");
    run.console.line_end();
    throw ProgramEnd{};
  }
  const std::string work = work_directory(drive_root);
  run.traps.install_skip();
  if (!run.files.make_directory(work)) run.traps.fail("create " + work);

  run.traps.install_stop(
      {"; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory."});
  if (!run.files.change_directory(work)) run.traps.fail("enter " + work);
  Configuration config = read_configuration(run);
  config.colour_bulletin_file = config.bulletin_file + ".GR";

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
