#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace qlx::platform {

namespace {

// A standard stream whose handle was closed when the program started is opened onto NUL,
// so that the program's own files never take its place.
void open_null_if_closed(std::FILE* stream, const char* mode) {
  const int descriptor = ::_fileno(stream);
  if (descriptor >= 0) {
    const intptr_t handle = ::_get_osfhandle(descriptor);
    if (handle != -1 && handle != -2) return;
  }
  std::FILE* reopened = nullptr;
  ::freopen_s(&reopened, "NUL", mode, stream);
}

}  // namespace

void prepare_process() {
  open_null_if_closed(stdin, "r");
  open_null_if_closed(stdout, "w");
  open_null_if_closed(stderr, "w");
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool output_is_terminal() {
  return ::_isatty(::_fileno(stdout)) != 0;
}

bool input_is_terminal() {
  return ::_isatty(::_fileno(stdin)) != 0;
}

std::string cp437_for_terminal(unsigned char code) {
  return std::string(1, static_cast<char>(code));
}

bool terminal_uses_utf8() {
  return ::SetConsoleOutputCP(CP_UTF8) != 0;
}

std::string drive_root() {
  const char* drive = std::getenv("QLX_DRIVE");
  if (drive != nullptr && *drive != '\0') return drive;
  std::error_code error;
  const auto root = std::filesystem::current_path(error).root_path();
  return error ? std::string("\\") : root.string();
}

bool make_directory(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool change_directory(const std::string& path) {
  return ::SetCurrentDirectoryA(path.c_str()) != 0;
}

bool sync_file(std::FILE* file) {
  return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
}

bool truncate_file(std::FILE* file, std::uintmax_t size) {
  std::clearerr(file);
  const bool cut = ::_chsize_s(::_fileno(file), static_cast<long long>(size)) == 0;
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

std::string utf8_to_cp437(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
  const int narrow_size =
      ::WideCharToMultiByte(437, 0, wide.data(), wide_size, nullptr, 0, "?", nullptr);
  std::string narrow(static_cast<std::size_t>(narrow_size), '\0');
  ::WideCharToMultiByte(437, 0, wide.data(), wide_size, narrow.data(), narrow_size, "?", nullptr);
  return narrow;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

DirectoryLock::Outcome DirectoryLock::lock(const std::string& directory, Mode mode, bool wait) {
  if (handle_ == -1) {
    const std::string name = directory + "\\QLX_MORV.LCK";
    const HANDLE file = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Outcome::unavailable;
    handle_ = reinterpret_cast<std::intptr_t>(file);
  }
  DWORD flags = mode == Mode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED start{};
  if (::LockFileEx(reinterpret_cast<HANDLE>(handle_), flags, 0, 1, 0, &start)) {
    return Outcome::taken;
  }
  return ::GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::busy : Outcome::unavailable;
}

std::tm local_calendar(std::time_t seconds) {
  std::tm parts{};
  ::localtime_s(&parts, &seconds);
  return parts;
}

}  // namespace qlx::platform
