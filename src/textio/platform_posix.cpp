/*
 * Answers the program's system questions with POSIX calls, turning their result codes into plain
 * true or false. The functions share no data of their own, though some change state of the whole
 * process: signal handling, locale and current directory.
 */
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "textio/platform.hpp"

namespace qlx::platform {

void prepare_process() { std::signal(SIGPIPE, SIG_IGN); }

bool output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool terminal_uses_utf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  // Copied into a string because the next setlocale call may overwrite the text nl_langinfo points
  // to.
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == "utf-8" || codeset == "utf8";
}

std::string drive_root() {
  const char* drive = std::getenv("QLX_DRIVE");
  // A variable set to nothing counts as unset.
  if (drive != nullptr && *drive != '\0') return drive;
  return "/";
}

bool make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool change_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

bool sync_file(std::FILE* file) {
  // The order matters: fsync reaches only what fflush has already handed from the stdio buffer to
  // the system.
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

LocalTime local_time() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
  std::tm parts{};
  ::localtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0. A leap second, 60, becomes 59, and 987
  // milliseconds become 98 hundredths.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1,          parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         std::min(parts.tm_sec, 59), static_cast<int>(std::clamp<long long>(millis, 0, 999) / 10)};
}

}  // namespace qlx::platform
