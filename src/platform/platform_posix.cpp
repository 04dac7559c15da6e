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
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace qlx::platform {

void prepare_process() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is the closed one.
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened != descriptor && opened >= 0) ::close(opened);
    }
  }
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
  static const std::string charset = locale_charset();
  if (charset.empty()) return {};
  const iconv_t convert = ::iconv_open((charset + "//TRANSLIT").c_str(), "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  char in_byte = static_cast<char>(code);
  char* in = &in_byte;
  std::size_t in_left = 1;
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

std::string system_drive_root() {
  return "/";
}

bool resolves_dos_names() {
  return false;
}

bool entry_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

std::optional<std::vector<std::string>> directory_entries(const std::string& path) {
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

bool make_directory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

std::string error_text(int error) {
  return std::strerror(error);
}

int remove_file(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

int rename_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int sync_directory(const std::string& path) {
  const int directory = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return errno;
  int error = 0;
  while (::fsync(directory) != 0) {
    // Some file systems keep no entries of their own to write out, and say so.
    if (errno == EINTR) continue;
    if (errno != EINVAL) error = errno;
    break;
  }
  ::close(directory);
  return error;
}

std::optional<FileFacts> file_facts(std::FILE* file) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0) return std::nullopt;
  FileFacts facts;
  facts.size = S_ISREG(status.st_mode) ? static_cast<std::uintmax_t>(status.st_size) : 0;
  facts.identity = std::to_string(static_cast<std::uintmax_t>(status.st_dev)) + ":" +
                   std::to_string(static_cast<std::uintmax_t>(status.st_ino));
  return facts;
}

std::ptrdiff_t read_file_at(std::FILE* file, std::uintmax_t offset, char* into, std::size_t size) {
  std::size_t got = 0;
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
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool truncate_file(std::FILE* file, std::uintmax_t size) {
  std::clearerr(file);
  const bool cut = ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

DirectoryLock::Outcome DirectoryLock::lock(const std::string& directory, Mode mode, bool wait) {
  if (handle_ < 0) {
    const int opened = ::open(directory.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) {
      error_ = errno;
      return Outcome::unavailable;
    }
    handle_ = opened;
  }
  const int operation = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int result = 0;
  do {
    result = ::flock(static_cast<int>(handle_), operation);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Outcome::taken;
  if (!wait && errno == EWOULDBLOCK) return Outcome::busy;
  error_ = errno;
  return Outcome::unavailable;
}

Moment moment_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Moment{now.tv_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

std::tm local_calendar(std::time_t seconds) {
  std::tm parts{};
  ::localtime_r(&seconds, &parts);
  return parts;
}

}  // namespace qlx::platform
