// The operating system, seen through the few calls the program needs. Each system has one
// source file that implements this header; nothing else in the program talks to the OS.
#pragma once

#include <cstdio>
#include <string>

namespace qlx::platform {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Makes the process ready for console output: a closed pipe must not end the program with
// a signal, and a console must interpret ANSI sequences.
void prepare_process();

bool output_is_terminal();
bool input_is_terminal();

// True when the terminal shows text as UTF-8 (the locale's character set on POSIX).
bool terminal_uses_utf8();

// The directory that stands for the root of the current drive: QLX_DRIVE when it is set,
// else the current drive's root on Windows and "/" elsewhere.
std::string drive_root();

// Both return false when the step failed (for make_directory also when it exists already).
bool make_directory(const std::string& path);
bool change_directory(const std::string& path);

// Writes what the system holds of the file through to the disk.
bool sync_file(std::FILE* file);

LocalTime local_time();

}  // namespace qlx::platform
