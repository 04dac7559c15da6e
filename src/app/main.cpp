#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/environment.hpp"
#include "app/startup.hpp"
#include "console/terminal.hpp"
#include "platform/platform.hpp"

namespace {

// Every run ends with exit status 0, as the boards' jobs of old expect. A job of today
// sets QLX_EXIT_STATUS=1 to learn how the run went.
enum ExitStatus { kFinished = 0, kStopped = 1, kFinishedWithAFailure = 2 };

}  // namespace

int main(int argc, char** argv) {
  qlx::platform::prepare_process();
  const qlx::Environment environment = qlx::read_environment();
  const auto sink = qlx::make_standard_output_sink(environment.colours);
  qlx::Console console(*sink);
  qlx::StandardInputKeyboard keyboard;
  qlx::SystemClock clock;
  qlx::RunContext run(console, keyboard, clock, qlx::os_file_system());
  run.options = environment.options;
  ExitStatus status = kFinished;
  for (const std::string& option : qlx::unknown_options(argc, argv)) {
    run.tell_failure("unknown option " + option);
  }
  try {
    qlx::run_program(run, qlx::joined_arguments(argc, argv));
  } catch (const qlx::ProgramEnd&) {
    // The stop has shown its lines.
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
  return run.options.exit_status || run.exit_status_always ? status : kFinished;
}
