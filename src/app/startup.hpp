// Start-up: the program-wide texts, the command word, the work directory and the
// configuration; then the one command of this run.
#pragma once

#include <string>
#include <string_view>

#include "run/run_context.hpp"

namespace qlx {

// The command line of a shell that has split it: the arguments joined by single blanks.
std::string joined_arguments(int argc, const char* const* argv);

// The work directory QLX_PROG at the root of the drive.
std::string work_directory(const std::string& drive_root);

// A drive root as the environment gives it, made absolute from the current directory, so
// that names that start at the root mean the same once the work directory is entered.
std::string absolute_drive_root(const std::string& drive_root);

// Runs the command named by the command line, on the drive root of the run's options.
// Returns, or throws ProgramEnd, when the program is to end: ProgramEnd when it stopped (a
// stop trap, a drive root that is not there). "--help" and "-h" show the syntax screen and
// "--version" and "-V" the version line, before any configuration is read.
void run_program(RunContext& run, std::string_view command_line);

}  // namespace qlx
