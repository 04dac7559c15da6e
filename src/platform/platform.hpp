// The operating system, seen through the few calls the program needs. Each system has one
// source file that implements this header; nothing else in the program talks to the OS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace qlx::platform {

// Makes the process ready for console output: a closed pipe must not end the program with
// a signal, and a console must interpret ANSI sequences. A standard stream that was closed
// when the program started is opened onto the null device, so that no file the program
// opens takes its place.
void prepare_process();

bool output_is_terminal();
bool input_is_terminal();

// True when the terminal shows text as UTF-8 (the locale's character set on POSIX).
bool terminal_uses_utf8();

// A code page 437 character in the character set the terminal shows (the locale's on
// POSIX), transliterated where the system can; empty when the set lacks it.
std::string cp437_for_terminal(unsigned char code);

// The directory that stands for the root of the current drive: QLX_DRIVE when it is set,
// else the current drive's root on Windows and "/" elsewhere.
std::string drive_root();

// Both return false when the step failed (for make_directory also when it exists already).
bool make_directory(const std::string& path);
bool change_directory(const std::string& path);

// Writes what the system holds of the file through to the disk.
bool sync_file(std::FILE* file);

// Cuts an open file, unbuffered, to `size` bytes; the next write goes to its new end. The
// file's error state is cleared.
bool truncate_file(std::FILE* file, std::uintmax_t size);

// UTF-8 text in code page 437, characters it lacks transliterated where the system can,
// else "?".
std::string utf8_to_cp437(std::string_view text);

// The local calendar date and time of a moment.
std::tm local_calendar(std::time_t seconds);

// A lock that runs of the program take on a directory they work in, so that they exclude
// each other. The system releases it when the process ends, so a killed run leaves no lock
// behind. On POSIX systems it is a lock on the directory itself; on Windows a lock on the
// hidden file QLX_MORV.LCK in it.
class DirectoryLock {
 public:
  enum class Mode { shared, exclusive };
  enum class Outcome {
    taken,        // the lock is held now
    busy,         // another process holds it
    unavailable,  // the system cannot lock the directory
  };

  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock on `directory`, waiting for it when `wait` is true.
  Outcome lock(const std::string& directory, Mode mode, bool wait);

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace qlx::platform
