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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "platform/platform_windows_text.hpp"

namespace qlx::platform {

namespace {

// Names go to the system as UTF-16; in the program they are UTF-8.
std::wstring wide(const std::string& name) {
  return utf8_to_wide(name);
}

std::string utf8(const std::wstring& name) {
  return wide_to_utf8(name);
}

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

namespace {

// The current directory, as the system names it.
std::wstring current_directory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring directory(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, directory.data());
  directory.resize(length < size ? length : 0);
  return directory;
}

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

}  // namespace

std::string system_drive_root() {
  const std::wstring directory = current_directory();
  if (directory.size() >= 2 && directory[1] == L':') return utf8(directory.substr(0, 2)) + "\\";
  // A network name: \\host\share, then its separator.
  if (directory.size() >= 2 && is_separator(directory[0]) && is_separator(directory[1])) {
    std::size_t parts = 0;
    for (std::size_t i = 2; i < directory.size(); ++i) {
      if (is_separator(directory[i]) && ++parts == 2) return utf8(directory.substr(0, i + 1));
    }
    return utf8(directory) + "\\";
  }
  return "\\";
}

std::optional<std::string> environment_value(const char* name) {
  const std::wstring wide_name = wide(name);
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return utf8(value);
}

std::string absolute_name(const std::string& name) {
  if (name.empty()) return name;
  const std::wstring wide_name = wide(name);
  const DWORD size = ::GetFullPathNameW(wide_name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide_name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  // A directory is named without a separator at its end, but a root keeps it.
  if (full.size() > 3 && is_separator(full.back()) && full[full.size() - 2] != L':') {
    full.pop_back();
  }
  return utf8(full);
}

std::string path_in(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return last == '\\' || last == '/' || last == ':' ? directory + name : directory + "\\" + name;
}

bool resolves_dos_names() {
  return true;
}

bool names_in_utf8() {
  return true;
}

bool entry_exists(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

bool same_but_letter_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The DOS device that a name stands for, in any directory, with any extension and in any
// letter case ("C:\BOARD\com1.log" is COM1), or through the device namespace ("\\.\COM1");
// empty when it stands for none.
std::string device_named(const std::string& name) {
  if (name.starts_with("\\\\.\\") || name.starts_with("//./")) return name.substr(4);
  const std::size_t slash = name.find_last_of("\\/:");
  std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (same_but_letter_case(base, device)) return device;
  }
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (same_but_letter_case(base.substr(0, 3), "COM") ||
       same_but_letter_case(base.substr(0, 3), "LPT"))) {
    std::string device = base;
    for (char& c : device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return device;
  }
  return {};
}

}  // namespace

std::optional<std::string> entry_kind(const std::string& path) {
  if (const std::string device = device_named(path); !device.empty()) return "the device " + device;
  const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ENOENT;
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::string("a directory");
  return std::string();
}

std::optional<std::vector<std::string>> directory_entries(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileW(wide((path.empty() ? std::string(".") : path) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    names.push_back(utf8(found.cFileName));
  } while (::FindNextFileW(search, &found));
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
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kFileInUse;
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
  if (::CreateDirectoryW(wide(path).c_str(), nullptr)) return true;
  errno = last_error_number();
  return false;
}

bool change_directory(const std::string& path) {
  if (::SetCurrentDirectoryW(wide(path).c_str())) return true;
  errno = last_error_number();
  return false;
}

std::string error_text(int error) {
  // A text chosen as a pointer is kept whole among the program's strings.
  const char* text = error == kFileInUse ? kFileInUseText : std::strerror(error);
  return text;
}

int remove_file(const std::string& name) {
  return ::DeleteFileW(wide(name).c_str()) ? 0 : last_error_number();
}

int rename_file(const std::string& from, const std::string& to) {
  // Written through: the rename is on the disk when the call returns.
  return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : last_error_number();
}

int sync_directory(const std::string&) {
  // The entries of a directory are written through by the calls that change them.
  return 0;
}

namespace {

OpenedFile failed_open(int error) {
  OpenedFile opened;
  opened.error = error;
  return opened;
}

std::string identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string((std::uintmax_t{information.nFileIndexHigh} << 32) |
                        information.nFileIndexLow);
}

}  // namespace

OpenedFile open_file(const std::string& name, OpenMode mode, bool through_links) {
  if (const std::string device = device_named(name); !device.empty()) {
    OpenedFile opened;
    opened.not_a_file = "the device " + device;
    return opened;
  }
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  int flags = _O_BINARY | _O_RDONLY;
  const char* stream_mode = "rb";
  switch (mode) {
    case OpenMode::read:
      break;
    case OpenMode::write:
      // Emptied only once it is known to be a file of its own.
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      flags = _O_BINARY | _O_WRONLY;
      stream_mode = "wb";
      break;
    case OpenMode::append:
      // Read too: the end of the file is looked at before anything is written.
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      flags = _O_BINARY | _O_RDWR | _O_APPEND;
      stream_mode = "a+b";
      break;
    case OpenMode::change:
      access = GENERIC_READ | GENERIC_WRITE;
      flags = _O_BINARY | _O_RDWR;
      stream_mode = "r+b";
      break;
    case OpenMode::create_new:
      access = GENERIC_WRITE;
      disposition = CREATE_NEW;
      flags = _O_BINARY | _O_WRONLY;
      stream_mode = "wb";
      through_links = false;
      break;
  }
  const DWORD attributes = ::GetFileAttributesW(wide(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failed_open(mode == OpenMode::create_new ? EEXIST : EISDIR);
  }
  // Shared for reading, writing and deleting, so that a board goes on writing, renaming and
  // deleting its logs while they are read.
  const HANDLE handle = ::CreateFileW(
      wide(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      disposition, FILE_ATTRIBUTE_NORMAL | (through_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return failed_open(::GetLastError() == ERROR_FILE_EXISTS ? EEXIST : last_error_number());
  }
  BY_HANDLE_FILE_INFORMATION information{};
  int error = 0;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    OpenedFile opened;
    opened.not_a_file = "a device";
    return opened;
  }
  if (!::GetFileInformationByHandle(handle, &information)) {
    error = last_error_number();
  } else if (!through_links && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = ELOOP;
  } else if (!through_links && information.nNumberOfLinks > 1) {
    error = EMLINK;
  } else if (mode == OpenMode::write && !::SetEndOfFile(handle)) {
    error = last_error_number();
  }
  if (error != 0) {
    ::CloseHandle(handle);
    return failed_open(error);
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return failed_open(EIO);
  }
  std::FILE* file = ::_fdopen(descriptor, stream_mode);
  if (file == nullptr) {
    ::_close(descriptor);
    return failed_open(EIO);
  }
  OpenedFile opened;
  opened.file = file;
  return opened;
}

std::optional<std::string> file_identity(const std::string& path) {
  if (!device_named(path).empty()) {
    errno = ENODEV;
    return std::nullopt;
  }
  const HANDLE handle =
      ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = last_error_number();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) {
    errno = EIO;
    return std::nullopt;
  }
  return identity_of(information);
}

std::string link_end(const std::string& path) {
  return path;
}

bool writable_by_others(const std::string&, std::string&) {
  return false;
}

int take_access_of(std::FILE*, const std::string&) {
  // A new file takes the access of its folder, as every file of the folder does.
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
  facts.identity = identity_of(information);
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
DirectoryLock::Attempt DirectoryLock::lock(const std::string& directory, bool wait) {
  using State = Attempt::State;
  constexpr LONG kDeletePending = static_cast<LONG>(0xC0000056L);
  const std::string name = directory + "\\QLX_MORV.LCK";
  const LastStatus last_status = last_nt_status();
  while (handle_ == -1) {
    // A link of that name is opened as itself, never the file it leads to, and goes at
    // once: the close deletes it.
    const HANDLE file = ::CreateFileW(
        wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION information{};
      if (::GetFileInformationByHandle(file, &information) &&
          (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(file);
        continue;
      }
      handle_ = reinterpret_cast<std::intptr_t>(file);
      break;
    }
    const bool pending = ::GetLastError() == ERROR_ACCESS_DENIED && last_status != nullptr &&
                         last_status() == kDeletePending;
    if (!pending) return {State::unavailable, last_error_number()};
    if (!wait) return {State::busy};
    ::Sleep(50);
  }
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED start{};
  if (::LockFileEx(reinterpret_cast<HANDLE>(handle_), flags, 0, 1, 0, &start)) {
    return {State::taken};
  }
  if (!wait && ::GetLastError() == ERROR_LOCK_VIOLATION) return {State::busy};
  return {State::unavailable, last_error_number()};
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
