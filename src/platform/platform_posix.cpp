/*
 * Carries out the platform calls with POSIX functions and iconv. Most functions stand alone and
 * report failure through errno or a returned error number, so errno is saved before a further call
 * can change it. Opening a file is the longest path: open_file opens the name without waiting,
 * examines the descriptor it got, and only then empties the file or makes a stream of it. The
 * identity text of a file is formed in one place, so identities taken by name and from an open
 * stream can be compared.
 */
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace qlx::platform {

void prepare_process() {
  // Goes upwards because open gives the lowest free descriptor: with 0 open and 1 closed, the null
  // device lands on 1. Going downwards, a closed 0 would take the device meant for 1.
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is the closed one.
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened != descriptor && opened >= 0) ::close(opened);
    }
  }
  // A write to a closed pipe then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

bool output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

namespace {

// The character set of the user's locale, as iconv names it; empty when the locale cannot
// be set.
std::string locale_charset() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return {};
  std::string codeset = ::nl_langinfo(CODESET);
  // Back to "C", so that the locale is in force only for the query and character functions
  // elsewhere keep their plain behaviour. The name is copied first, since a later setlocale may
  // overwrite what nl_langinfo points to.
  std::setlocale(LC_CTYPE, "C");
  return codeset;
}

}  // namespace

bool terminal_uses_utf8() {
  std::string codeset = locale_charset();
  for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == "utf-8" || codeset == "utf8";
}

bool pipes_take_cp437() {
  return false;
}

std::string cp437_for_terminal(unsigned char code) {
  // Looked up on the first call and kept for the rest of the run.
  static const std::string charset = locale_charset();
  if (charset.empty()) return {};
  const iconv_t convert = ::iconv_open((charset + "//TRANSLIT").c_str(), "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  char in_byte = static_cast<char>(code);
  char* in = &in_byte;
  std::size_t in_left = 1;
  // Leaves room for a transliteration of several characters; a longer one makes iconv fail, and
  // the result is then empty.
  char out_bytes[16];
  char* out = out_bytes;
  std::size_t out_left = sizeof out_bytes;
  const std::size_t done = ::iconv(convert, &in, &in_left, &out, &out_left);
  ::iconv_close(convert);
  // A transliteration that the set lacks too comes back as "?".
  if (done == static_cast<std::size_t>(-1)) return {};
  return std::string(out_bytes, static_cast<std::size_t>(out - out_bytes));
}

std::unique_ptr<ConsoleScreen> open_console_screen() {
  return nullptr;
}

std::unique_ptr<ConsoleKeys> open_console_keys() {
  return nullptr;
}

bool write_to_error_console(std::string_view /*utf8*/) {
  return false;
}

std::string system_drive_root() {
  return "/";
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string absolute_name(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(name, error).lexically_normal();
  if (error) return name;
  // A path that ends in a separator has no file name: "/srv/bbs/" becomes "/srv/bbs" through its
  // parent. The root has none either, but must stay "/".
  return path.has_filename() || path == path.root_path() ? path.string()
                                                         : path.parent_path().string();
}

std::string path_in(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  // The root already ends in a slash: "/" and "A.TXT" give "/A.TXT", not "//A.TXT".
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool resolves_dos_names() {
  return false;
}

bool names_in_utf8() {
  return false;
}

namespace {

// What an entry of this mode is, when it is not a regular file.
std::string kind_of(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

}  // namespace

bool entry_exists(const std::string& path) {
  struct stat status {};
  // lstat looks at the link itself, so a link that leads nowhere exists here, while entry_kind
  // gives nothing for it.
  return ::lstat(path.c_str(), &status) == 0;
}

std::optional<std::string> entry_kind(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return kind_of(status.st_mode);
}

namespace {

// An inode number is unique only within its device, so both are needed. The colon keeps device 1,
// inode 23 ("1:23") apart from device 12, inode 3 ("12:3").
std::string identity_of(const struct stat& status) {
  return std::to_string(static_cast<std::uintmax_t>(status.st_dev)) + ":" +
         std::to_string(static_cast<std::uintmax_t>(status.st_ino));
}

}  // namespace

std::optional<std::string> file_identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

// Follows links in the last part of the name only; links among its directories stay in it for the
// system to resolve. A circle of links ends after 40 steps with the name reached by then.
std::string link_end(const std::string& path) {
  std::string name = path;
  // As many links as the system follows itself, at most.
  for (int links = 0; links < 40; ++links) {
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    // Failure is the usual way out: the name is no link, or is not there yet. readlink cuts a long
    // target without saying so, so a full buffer counts as possibly cut and the link is not
    // followed.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return name;
    std::string next(target.data(), static_cast<std::size_t>(length));
    if (next.empty()) return name;
    if (next.front() != '/') {
      // A relative link goes from the directory of the link.
      const std::size_t slash = name.rfind('/');
      // For the link "/srv/a/LOG" to "../b/X" this gives "/srv/a/../b/X". A link named without a
      // slash lies in the current directory, and its target stands as it is.
      if (slash != std::string::npos) next = name.substr(0, slash + 1) + next;
    }
    name = next;
  }
  return name;
}

bool writable_by_others(const std::string& directory, std::string& mode) {
  struct stat status {};
  // Write permission for the group is enough: 0775 gives true and "0775", while 0755 gives false
  // and leaves `mode` untouched, as does a directory that cannot be examined.
  if (::stat(directory.c_str(), &status) != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
    return false;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  mode = text;
  return true;
}

std::optional<std::vector<std::string>> directory_entries(const std::string& path) {
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return std::nullopt;
  // Holds "." and ".." too, as readdir gives them, in no set order.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

bool make_directory(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

std::string error_text(int error) {
  // A text chosen as a pointer is kept whole among the program's strings.
  const char* text = error == kFileInUse ? kFileInUseText : std::strerror(error);
  return text;
}

int remove_file(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

int rename_file(const std::string& from, const std::string& to) {
  // Both names must be on one file system, else this fails with EXDEV and `from` stays where it
  // is.
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int sync_directory(const std::string& path) {
  const int directory = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return errno;
  int error = 0;
  while (::fsync(directory) != 0) {
    // Some file systems keep no entries of their own to write out, and say so.
    if (errno == EINTR) continue;
    // EINVAL leaves the error at 0, so a directory that cannot be synced this way counts as done.
    if (errno != EINVAL) error = errno;
    break;
  }
  ::close(directory);
  return error;
}

namespace {

OpenedFile failed_open(int error) {
  OpenedFile opened;
  opened.error = error;
  return opened;
}

}  // namespace

OpenedFile open_file(const std::string& name, OpenMode mode, bool through_links) {
  // Non-blocking, so that neither a FIFO nor a device can keep the open waiting.
  int flags = O_CLOEXEC | O_NONBLOCK;
  const char* stream_mode = "wb";
  switch (mode) {
    case OpenMode::read:
      flags |= O_RDONLY;
      stream_mode = "rb";
      break;
    case OpenMode::write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::append:
      // Read too: the end of the file is looked at before anything is written.
      flags |= O_RDWR | O_CREAT | O_APPEND;
      stream_mode = "ab";
      break;
    case OpenMode::change:
      flags |= O_RDWR;
      stream_mode = "r+b";
      break;
    case OpenMode::create_new:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      // Whatever the caller passed, a new file is never made through a link.
      through_links = false;
      break;
  }
  // Guards the last part of the name only; links among its directories are still followed.
  if (!through_links) flags |= O_NOFOLLOW;
  // An emptying open must not empty what turns out to be no file of its own: it is
  // opened first, and emptied once it is known to be one.
  const bool empty_after = (flags & O_TRUNC) != 0;
  flags &= ~O_TRUNC;
  const int descriptor = ::open(name.c_str(), flags, 0666);
  if (descriptor < 0) {
    const int error = errno;
    // A FIFO without a reader refuses a writer that does not wait.
    struct stat status {};
    // The stat tells such a FIFO from other causes of ENXIO. It may change errno, which is why the
    // error was saved first.
    if (error == ENXIO && ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      OpenedFile opened;
      opened.not_a_file = kind_of(status.st_mode);
      return opened;
    }
    return failed_open(error);
  }
  struct stat status {};
  int error = 0;
  // Asks about the descriptor, not the name, so that the checks hold for the very file that was
  // opened even if the name has since passed to another.
  if (::fstat(descriptor, &status) != 0) {  // NOLINT(bugprone-branch-clone): two steps fail alike
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    OpenedFile opened;
    opened.not_a_file = kind_of(status.st_mode);
    ::close(descriptor);
    return opened;
  } else if (!through_links && status.st_nlink > 1) {
    // Comes before the emptying below, so a file refused for its other names keeps its contents.
    error = EMLINK;
  } else if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  } else if (empty_after && ::ftruncate(descriptor, 0) != 0) {
    error = errno;
  }
  // fdopen does not empty a file for "wb", so the ftruncate above is the only step that does. From
  // here on the stream owns the descriptor; when there is no stream, it is closed below.
  std::FILE* file = error == 0 ? ::fdopen(descriptor, stream_mode) : nullptr;
  if (file == nullptr) {
    if (error == 0) error = errno;
    ::close(descriptor);
    return failed_open(error);
  }
  OpenedFile opened;
  opened.file = file;
  return opened;
}

int take_access_of(std::FILE* file, const std::string& model) {
  struct stat wanted {};
  struct stat now {};
  const int descriptor = ::fileno(file);
  if (::stat(model.c_str(), &wanted) != 0 || ::fstat(descriptor, &now) != 0) return errno;
  int error = 0;
  // Tries owner and group together, then the group alone (an owner of -1 means unchanged). The
  // first error is the one returned: a user who may not give the owner gets EPERM, though the mode
  // is still set.
  if (wanted.st_uid != now.st_uid || wanted.st_gid != now.st_gid) {
    // Another owner can be given only by the superuser; a group the process is in, by the
    // file's owner.
    if (::fchown(descriptor, wanted.st_uid, wanted.st_gid) != 0) {
      error = errno;
      const bool group_given = wanted.st_gid == now.st_gid ||
                               ::fchown(descriptor, static_cast<uid_t>(-1), wanted.st_gid) == 0;
      static_cast<void>(group_given);  // the owner is missing all the same
    }
  }
  // After the owner, whose change clears the set-user and set-group bits.
  if (::fchmod(descriptor, wanted.st_mode & 07777) != 0 && error == 0) error = errno;
  return error;
}

std::optional<FileFacts> file_facts(std::FILE* file) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0) return std::nullopt;
  FileFacts facts;
  // st_size has a dependable meaning only for a regular file, so others count as 0.
  facts.size = S_ISREG(status.st_mode) ? static_cast<std::uintmax_t>(status.st_size) : 0;
  facts.identity = identity_of(status);
  return facts;
}

std::ptrdiff_t read_file_at(std::FILE* file, std::uintmax_t offset, char* into, std::size_t size) {
  std::size_t got = 0;
  // pread may give less than asked, so it is repeated until the end of the file: 100 bytes wanted
  // from offset 950 of a 1000-byte file give 50, then 0, and the result is 50. An error after a
  // part was read still gives -1.
  while (got < size) {
    const ssize_t count =
        ::pread(::fileno(file), into + got, size - got, static_cast<off_t>(offset + got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool seek_file(std::FILE* file, std::uintmax_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool sync_file(std::FILE* file) {
  // The flush hands the stream's bytes to the system first; fsync writes out only what the system
  // already holds.
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool truncate_file(std::FILE* file, std::uintmax_t size) {
  std::clearerr(file);
  const bool cut = ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
  // ftruncate does not move the file position. After a cut from 500 to 300 bytes, a write still at
  // 500 would leave 200 zero bytes between. The seek is made even when the cut failed, but the
  // result is then false.
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

DirectoryLock::Attempt DirectoryLock::lock(const std::string& directory, bool wait) {
  using State = Attempt::State;
  // The descriptor is kept after a busy attempt, so the next call tries again on it. `directory`
  // is not looked at once it is open: one object serves one directory.
  if (handle_ < 0) {
    const int opened = ::open(directory.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) return {State::unavailable, errno};
    handle_ = opened;
  }
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  int result = 0;
  do {
    // A signal can interrupt the wait, which then starts again rather than being reported as a
    // failure.
    result = ::flock(static_cast<int>(handle_), operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return {State::taken};
  if (!wait && errno == EWOULDBLOCK) return {State::busy};
  return {State::unavailable, errno};
}

Moment moment_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Whole milliseconds, rounded down: 987654321 ns give 987, so the value stays within 0 to 999.
  return Moment{now.tv_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

std::tm local_calendar(std::time_t seconds) {
  std::tm parts{};
  ::localtime_r(&seconds, &parts);
  return parts;
}

}  // namespace qlx::platform
