#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // A typed answer holds code 26 and CR as ordinary characters; output keeps the text mode
  // of Windows, whose files end their lines with CR LF.
  ::_setmode(::_fileno(stdin), _O_BINARY);
}

std::string system_drive_root() {
  std::error_code error;
  const auto root = std::filesystem::current_path(error).root_path();
  return error ? std::string("\\") : root.string();
}

bool resolves_dos_names() {
  return true;
}

bool entry_exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::vector<std::string>> directory_entries(const std::string& path) {
  WIN32_FIND_DATAA found{};
  const HANDLE search =
      ::FindFirstFileA(((path.empty() ? std::string(".") : path) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    names.emplace_back(found.cFileName);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

namespace {

// The error number (errno) that stands for the last Win32 error.
int last_error_number() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOLCK;
    default:
      return EIO;
  }
}

}  // namespace

bool make_directory(const std::string& path) {
  if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
  errno = last_error_number();
  return false;
}

bool change_directory(const std::string& path) {
  if (::SetCurrentDirectoryA(path.c_str())) return true;
  errno = last_error_number();
  return false;
}

std::string error_text(int error) {
  return std::strerror(error);
}

int remove_file(const std::string& name) {
  return ::DeleteFileA(name.c_str()) ? 0 : last_error_number();
}

int rename_file(const std::string& from, const std::string& to) {
  // Written through: the rename is on the disk when the call returns.
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : last_error_number();
}

int sync_directory(const std::string&) {
  // The entries of a directory are written through by the calls that change them.
  return 0;
}

std::optional<FileFacts> file_facts(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  FileFacts facts;
  facts.size = (std::uintmax_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  facts.identity = std::to_string(information.dwVolumeSerialNumber) + ":" +
                   std::to_string((std::uintmax_t{information.nFileIndexHigh} << 32) |
                                  information.nFileIndexLow);
  return facts;
}

std::ptrdiff_t read_file_at(std::FILE* file, std::uintmax_t offset, char* into, std::size_t size) {
  const long long here = ::_ftelli64(file);
  if (here < 0 || ::_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) return -1;
  const std::size_t got = std::fread(into, 1, size, file);
  const bool failed = got < size && std::ferror(file);
  std::clearerr(file);
  if (::_fseeki64(file, here, SEEK_SET) != 0 || failed) return -1;
  return static_cast<std::ptrdiff_t>(got);
}

bool seek_file(std::FILE* file, std::uintmax_t offset) {
  return ::_fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

bool sync_file(std::FILE* file) {
  return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
}

bool truncate_file(std::FILE* file, std::uintmax_t size) {
  std::clearerr(file);
  const bool cut = ::_chsize_s(::_fileno(file), static_cast<long long>(size)) == 0;
  return std::fseek(file, 0, SEEK_END) == 0 && cut;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

namespace {

// The NT status of the last failing call of this thread, which tells more than its Win32
// error; null where ntdll does not give it.
using LastStatus = LONG(WINAPI*)();
LastStatus last_nt_status() {
  static const auto function = reinterpret_cast<LastStatus>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
  return function;
}

}  // namespace

// The lock is one byte of the hidden file QLX_MORV.LCK in the directory, locked with
// LockFileEx. The file is opened to be deleted on close: the system deletes it once the last
// run that has it open has ended, however it ended, so that no run leaves it behind. From
// the moment its first holder has ended until the last has, Windows refuses to open it
// again (its status is "delete pending"); a run that meets it so waits, as for a lock that
// is taken, until it is gone and a new one can be made.
DirectoryLock::Outcome DirectoryLock::lock(const std::string& directory, Mode mode, bool wait) {
  constexpr LONG kDeletePending = static_cast<LONG>(0xC0000056L);
  const std::string name = directory + "\\QLX_MORV.LCK";
  const LastStatus last_status = last_nt_status();
  while (handle_ == -1) {
    const HANDLE file =
        ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      break;
    }
    const bool pending = ::GetLastError() == ERROR_ACCESS_DENIED && last_status != nullptr &&
                         last_status() == kDeletePending;
    if (!pending) {
      error_ = last_error_number();
      return Outcome::unavailable;
    }
    if (!wait) return Outcome::busy;
    ::Sleep(50);
  }
  DWORD flags = mode == Mode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED start{};
  if (::LockFileEx(reinterpret_cast<HANDLE>(handle_), flags, 0, 1, 0, &start)) {
    return Outcome::taken;
  }
  if (!wait && ::GetLastError() == ERROR_LOCK_VIOLATION) return Outcome::busy;
  error_ = last_error_number();
  return Outcome::unavailable;
}

Moment moment_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
      now - std::chrono::system_clock::from_time_t(seconds));
  return Moment{seconds, static_cast<int>(rest.count())};
}

std::tm local_calendar(std::time_t seconds) {
  std::tm parts{};
  ::localtime_s(&parts, &seconds);
  return parts;
}

}  // namespace qlx::platform
