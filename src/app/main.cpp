#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/startup.hpp"
#include "console/terminal.hpp"
#include "platform/platform.hpp"

namespace {

// Every run ends with exit status 0, as the boards' jobs of old expect. A job of today
// sets QLX_EXIT_STATUS=1 to learn how the run went.
enum ExitStatus { kFinished = 0, kStopped = 1, kFinishedWithAFailure = 2 };

// A switch of the environment is on when it is set to anything but a number 0: unset,
// empty, blanks, and 0 in any spelling ("00", " 0 ") leave it off.
bool switched_on(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view text(value);
  const std::size_t digits = text.find_first_not_of(" \t");
  if (digits == std::string_view::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  return text.substr(digits, end - digits).find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

int main(int argc, char** argv) {
  qlx::platform::prepare_process();
  // The environment, read once.
  const auto sink = qlx::make_standard_output_sink(qlx::colour_choice_of_environment());
  qlx::Console console(*sink);
  qlx::StandardInputKeyboard keyboard;
  qlx::SystemClock clock;
  qlx::RunContext run(console, keyboard, clock, qlx::os_file_system());
  const char* drive = std::getenv("QLX_DRIVE");
  run.options.drive_given = drive != nullptr && *drive != '\0';
  run.options.drive_root = qlx::absolute_drive_root(
      run.options.drive_given ? std::string(drive) : qlx::platform::system_drive_root());
  run.options.log_marks = switched_on("QLX_LOG_MARKS");
  run.options.exit_status = switched_on("QLX_EXIT_STATUS");
  ExitStatus status = kFinished;
  try {
    qlx::run_program(run, qlx::joined_arguments(argc, argv));
  } catch (const qlx::ProgramEnd&) {
    // A stop trap has shown its lines.
    status = kStopped;
  } catch (const std::exception& error) {
    console.text(run.version_string);
    console.line_end();
    console.text(std::string(" Error: ") + error.what());
    console.line_end();
    status = kStopped;
  }
  if (status == kFinished && run.told_of_a_failure) status = kFinishedWithAFailure;
  console.flush();
  return run.options.exit_status ? status : kFinished;
}
