/*
 * Turns environment variables into the run options and the colour choice that main passes on to
 * the run and to its output sink. Variables are read through one helper, and two tests on top of
 * it decide whether a value counts.
 */
#include "app/environment.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "app/startup.hpp"
#include "platform/platform.hpp"

namespace qlx {
namespace {

// The value of a variable; nothing when it is unset.
std::optional<std::string> variable(const char* name) {
  return platform::environment_value(name);
}

// Looks at presence alone, so "0" counts as set here, unlike in switched_on.
bool set_and_not_empty(const char* name) {
  const std::optional<std::string> value = variable(name);
  return value && !value->empty();
}

// Cuts blanks and tabs from both ends, then looks for a character other than '0': " 00 " becomes
// "00" and is off, while "no" is on.
bool switched_on(const char* name) {
  const std::optional<std::string> value = variable(name);
  if (!value) return false;
  const std::string_view text(*value);
  const std::size_t first = text.find_first_not_of(" \t");
  // Must come before the cut, as substr throws when it starts at npos.
  if (first == std::string_view::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  return text.substr(first, end - first).find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

Environment read_environment() {
  Environment environment;
  RunOptions& options = environment.options;
  options.drive_given = set_and_not_empty("QLX_DRIVE");
  // The variable is dereferenced only when drive_given is true, so that flag has to be set first;
  // an empty QLX_DRIVE falls back to the system drive.
  options.drive_root = absolute_drive_root(options.drive_given ? *variable("QLX_DRIVE")
                                                               : platform::system_drive_root());
  options.log_marks = switched_on("QLX_LOG_MARKS");
  options.exit_status = switched_on("QLX_EXIT_STATUS");
  const std::optional<std::string> clicolor_force = variable("CLICOLOR_FORCE");
  environment.colours.none = set_and_not_empty("NO_COLOR");
  // May be true together with none; nothing here settles which of them wins.
  environment.colours.forced =
      set_and_not_empty("FORCE_COLOR") || (clicolor_force && *clicolor_force != "0");
  return environment;
}

}  // namespace qlx
