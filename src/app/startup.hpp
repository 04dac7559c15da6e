// Start-up: the program-wide texts, the command word, the work directory and the
// configuration; then the one command of this run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.hpp"

namespace qlx {

// The command line of a shell that has split it: the arguments joined by single blanks.
std::string joined_arguments(int argc, const char* const* argv);

// The work directory QLX_PROG at the root of the drive.
std::string work_directory(const std::string& drive_root);

// A drive root as the environment gives it, made absolute from the current directory, so
// that names that start at the root mean the same once the work directory is entered.
std::string absolute_drive_root(const std::string& drive_root);

// The options, each of which is a whole command line of its own.
inline constexpr std::string_view kOptions[] = {"--help", "-h", "--version", "-V", "--config"};

// The arguments that look like options (a "-" and more) but are none of them.
std::vector<std::string> unknown_options(int argc, const char* const* argv);

// Runs the command named by the command line, on the drive root of the run's options.
// Returns when the command has finished; a command that stopped (RunContext::stop, a drive
// root that is not there) ends with ProgramEnd, which only the command throws. "--help"
// and "-h" show the syntax screen and "--version" and "-V" the version line, before any
// configuration is read; "--config" shows how the configuration is read, and changes
// nothing.
void run_program(RunContext& run, std::string_view command_line);

}  // namespace qlx
