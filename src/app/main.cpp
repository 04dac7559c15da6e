#include <exception>

#include "app/startup.hpp"
#include "console/terminal.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
  qlx::platform::prepare_process();
  const auto sink = qlx::make_standard_output_sink();
  qlx::Console console(*sink);
  qlx::StandardInputKeyboard keyboard;
  qlx::SystemClock clock;
  qlx::RunContext run(console, keyboard, clock, qlx::os_file_system());
  try {
    qlx::run_program(run, qlx::joined_arguments(argc, argv), qlx::platform::drive_root());
  } catch (const qlx::ProgramEnd&) {
    // A stop trap has shown its lines.
  } catch (const std::exception& error) {
    console.text(run.version_string);
    console.line_end();
    console.text(std::string(" Error: ") + error.what());
    console.line_end();
  }
  console.flush();
  return 0;
}
