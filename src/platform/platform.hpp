// The operating system, seen through the few calls the program needs. Each system has its
// own source file that implements this header (Windows a second one for its console);
// nothing else in the program talks to the OS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::platform {

// Makes the process ready for console output: a closed pipe must not end the program with
// a signal, and standard input gives its bytes as they are. A standard stream that was
// closed when the program started is opened onto the null device, so that no file the
// program opens takes its place.
void prepare_process();

bool output_is_terminal();
bool input_is_terminal();

// True when the terminal shows text as UTF-8: the locale's character set on POSIX; never on
// Windows, whose console takes its text through ConsoleScreen and whose pipes and files
// get code page 437 as DOS programs gave it.
bool terminal_uses_utf8();

// True where pipes and files take the console's text as the code page 437 bytes it is
// (Windows, as DOS programs gave it); elsewhere they get it in the locale's character set,
// as a terminal does.
bool pipes_take_cp437();

// A console that shows text through console calls of the system's own rather than as bytes
// (the Windows console). UTF-8 text shows as the characters it encodes, whatever the
// console's code page. The console gets its mode and colours back when the object goes, and
// when a break key (Ctrl+C) ends the program.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  // True when the console itself interprets ANSI colour and clearing sequences in the text.
  virtual bool takes_ansi() const = 0;
  // Shows UTF-8 text with its line breaks and bells (and ANSI sequences, where it takes them).
  virtual void write(std::string_view utf8) = 0;
  // For a console that does not take ANSI sequences: a colour pair of the 16-colour palette
  // (foreground 0 to 15, background 0 to 7), or the console's own colours when either is
  // negative.
  virtual void set_colours(int foreground, int background) = 0;
  // Likewise: clears the screen in the colours set and puts the cursor at the top left.
  virtual void clear() = 0;
};

// Standard output as such a console; nothing when it is not one (always on POSIX, where a
// terminal takes bytes).
std::unique_ptr<ConsoleScreen> open_console_screen();

// Writes UTF-8 text to standard error through the console's own calls, where standard error
// is such a console (Windows); false, having written nothing, when it is not one.
bool write_to_error_console(std::string_view utf8);

// A console that gives typed lines through console calls of the system's own (the Windows
// console).
class ConsoleKeys {
 public:
  virtual ~ConsoleKeys() = default;
  // Up to `size` bytes of what is typed, in code page 437 (characters it lacks
  // transliterated where the system can, else "?"), each line ended by CR LF; 0 once the
  // input has ended.
  virtual std::size_t read(char* into, std::size_t size) = 0;
};

// Standard input as such a console; nothing when it is not one (always on POSIX).
std::unique_ptr<ConsoleKeys> open_console_keys();

// A code page 437 character in the character set the terminal shows (the locale's on
// POSIX), transliterated where the system can; empty when the set lacks it.
std::string cp437_for_terminal(unsigned char code);

// The root of the current drive: on Windows the current drive's, "/" elsewhere.
std::string system_drive_root();

// The value of an environment variable, in the character set of the program's names (UTF-8
// on Windows); nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

// A name as the system resolves it from the current directory: an absolute name, with "."
// and ".." taken as the system takes them, and a directory named without a separator at
// its end. Network names (\\host\share) and names of the system's own namespaces
// (\\?\C:\, \\.\COM1) stay as the system gives them.
std::string absolute_name(const std::string& name);
// The name of `name` in `directory`, joined with the system's separator.
std::string path_in(const std::string& directory, const std::string& name);

// True where the system resolves file names written the DOS way itself (Windows).
bool resolves_dos_names();
// True where the program's file names are UTF-8, which go to the system as UTF-16
// (Windows); elsewhere a name is the bytes the configuration writes.
bool names_in_utf8();
// True when there is an entry of that name (a link counts as itself).
bool entry_exists(const std::string& path);
// What the entry of that name is, its links followed: empty for a regular file, else what it
// is ("a directory", "a FIFO", "the device NUL"); nothing, with errno set, when there is none
// or it cannot be examined.
std::optional<std::string> entry_kind(const std::string& path);
// What identifies the file of that name (its links followed) among the files of the system
// while it exists: device and file number on POSIX, volume serial number and file index on
// Windows; nothing, with errno set, when it cannot be examined.
std::optional<std::string> file_identity(const std::string& path);
// The name with its links followed to their end, where the file it stands for is or will be;
// the last link may lead to a name that is not there yet. The name itself where the system
// follows links by itself.
std::string link_end(const std::string& path);
// True when users other than the owner may create and delete entries in the directory;
// `mode` then gets its mode as text ("0777"). Never on Windows, whose folders go by their
// access lists.
bool writable_by_others(const std::string& directory, std::string& mode);

// The names of the entries of a directory; nothing when it cannot be listed.
std::optional<std::vector<std::string>> directory_entries(const std::string& path);

// Both return false when the step failed (for make_directory also when it exists already);
// errno then says why. A directory is made with no more rights for others than to read and
// enter it, less what the umask takes.
bool make_directory(const std::string& path);
bool change_directory(const std::string& path);

// The system's words for an error number of the C library (errno): "No such file or
// directory".
std::string error_text(int error);
// The error number of a file that another program holds open without sharing it (on
// Windows), which the C library has none for, and its words.
inline constexpr int kFileInUse = 0x7000;
inline constexpr char kFileInUseText[] = "in use by another program";

// Each of these returns 0 when the step was done, else the error number (errno) that says
// why it was not.
// Deletes a file, never a directory; ENOENT when there is none.
int remove_file(const std::string& name);
// Gives `from` the name `to`, replacing a file of that name in one step, written through to
// the disk where the system offers that.
int rename_file(const std::string& from, const std::string& to);
// Writes the entries of a directory through to the disk, so that the files created, renamed
// and deleted in it stay so after a loss of power.
int sync_directory(const std::string& path);

// A file opened by open_file, or why it was not: the system's error number, or, for a name
// that is no regular file, what it is instead ("a FIFO", "a character device", "the device
// COM1"), which is then not opened at all or closed at once. A directory is EISDIR.
struct OpenedFile {
  std::FILE* file = nullptr;  // unbuffered; the caller closes it
  int error = 0;
  std::string not_a_file;
};

enum class OpenMode {
  read,        // an existing file
  write,       // created, or emptied
  append,      // created when missing, written at its end
  change,      // an existing file, written where the caller puts it (to cut it short, say)
  create_new,  // a name that must not be taken yet (EEXIST when it is: by a file, a
               // directory or a link); never through a link
};

// Opens a regular file. It never waits on a device or a FIFO: such a name gives what it is
// and is not kept open. With `through_links` false, a name that is a link is not opened
// (ELOOP), nor a file that has other names too (EMLINK): a file the program makes for itself
// is never written through a link.
OpenedFile open_file(const std::string& name, OpenMode mode, bool through_links);
// Gives an open file the mode, owner and group of the file `model`, as far as the system
// lets the process give them: 0 when it took them all, else the error number that says why
// not (the mode is given even when the owner cannot be).
int take_access_of(std::FILE* file, const std::string& model);

// What the system tells of an open file: its size, and what identifies it among the files
// of the system while it exists, as file_identity gives it.
struct FileFacts {
  std::uintmax_t size = 0;
  std::string identity;
};
std::optional<FileFacts> file_facts(std::FILE* file);
// Reads up to `size` bytes of an open, unbuffered file from byte `offset` on, without moving
// the place where its sequential reads go on; how many, or -1 when the read failed.
std::ptrdiff_t read_file_at(std::FILE* file, std::uintmax_t offset, char* into, std::size_t size);
// Moves the place where the sequential reads of an open, unbuffered file go on.
bool seek_file(std::FILE* file, std::uintmax_t offset);

// Writes what the system holds of the file through to the disk.
bool sync_file(std::FILE* file);

// Cuts an open file, unbuffered, to `size` bytes; the next write goes to its new end. The
// file's error state is cleared.
bool truncate_file(std::FILE* file, std::uintmax_t size);

// The moment now: the seconds since 1970 and the milliseconds of the second begun. Read from
// the C library with its 64-bit time, also on a 32-bit system, whose C++ library may keep
// the clock in 32 bits and go wrong after 2038.
struct Moment {
  std::time_t seconds = 0;
  int milliseconds = 0;
};
Moment moment_now();

// The local calendar date and time of a moment.
std::tm local_calendar(std::time_t seconds);

// A lock that runs of the program take on a directory they work in, so that they exclude
// each other. The system releases it when the process ends, so a killed run leaves no lock
// behind. On POSIX systems it is a lock on the directory itself; on Windows a lock on the
// hidden file QLX_MORV.LCK in it, opened to be deleted when the last run closes it, so that
// none is left behind.
class DirectoryLock {
 public:
  // What an attempt to take the lock came to, and for one that was unavailable the error
  // number (errno) that says why.
  struct Attempt {
    enum class State {
      taken,        // the lock is held now
      busy,         // another process holds it
      unavailable,  // the system cannot lock the directory
    };
    State state = State::unavailable;
    int error = 0;
  };

  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock on `directory`, waiting for it when `wait` is true.
  Attempt lock(const std::string& directory, bool wait);

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace qlx::platform
