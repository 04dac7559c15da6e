#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// The console behind a standard handle, with the mode it has; nothing when the handle is
// a file, a pipe or a device such as NUL.
HANDLE console_of(DWORD which, DWORD& mode) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
  return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

bool is_console(DWORD which) {
  DWORD mode = 0;
  return console_of(which, mode) != nullptr;
}

// UTF-16 text in code page 437, characters it lacks transliterated where Windows can, else
// "?".
std::string wide_to_cp437(const wchar_t* wide, int size) {
  if (size <= 0) return {};
  const int narrow_size = ::WideCharToMultiByte(437, 0, wide, size, nullptr, 0, "?", nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(narrow_size, 0)), '\0');
  ::WideCharToMultiByte(437, 0, wide, size, narrow.data(), narrow_size, "?", nullptr);
  return narrow;
}

std::wstring utf8_to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(wide_size, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
  return wide;
}

// What the console of standard output had before the program changed it, given back at
// the end and by the break handler.
struct ConsoleBefore {
  HANDLE handle = nullptr;
  DWORD mode = 0;
  WORD attributes = 0;
  std::atomic<bool> changed{false};

  void give_back() {
    if (!changed.exchange(false)) return;
    ::SetConsoleTextAttribute(handle, attributes);
    ::SetConsoleMode(handle, mode);
  }
};

ConsoleBefore console_before;

BOOL WINAPI on_break(DWORD) {
  console_before.give_back();
  return FALSE;  // the system's own handler ends the program
}

// Wine's console takes ANSI sequences but counts their characters as columns of the line,
// which then wraps early; there the console's own colour calls are used.
bool counts_ansi_as_columns() {
  const HMODULE system = ::GetModuleHandleW(L"ntdll.dll");
  return system != nullptr && ::GetProcAddress(system, "wine_get_version") != nullptr;
}

class WindowsScreen final : public ConsoleScreen {
 public:
  WindowsScreen(HANDLE handle, bool ansi) : handle_(handle), ansi_(ansi) {}
  ~WindowsScreen() override { console_before.give_back(); }
  WindowsScreen(const WindowsScreen&) = delete;
  WindowsScreen& operator=(const WindowsScreen&) = delete;

  bool takes_ansi() const override { return ansi_; }

  void write(std::string_view utf8) override {
    const std::wstring wide = utf8_to_wide(utf8);
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const auto piece = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
      if (!::WriteConsoleW(handle_, next, piece, &written, nullptr) || written == 0) return;
      next += written;
      left -= written;
    }
  }

  void set_colours(int foreground, int background) override {
    const WORD own = console_before.attributes;
    WORD attributes = own;
    if (foreground >= 0 && background >= 0) {
      // The palette's numbers are the console's colour bits.
      attributes = static_cast<WORD>((own & ~0xFFu) | static_cast<unsigned>(foreground & 15) |
                                     static_cast<unsigned>(background & 7) << 4);
    }
    ::SetConsoleTextAttribute(handle_, attributes);
  }

  void clear() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handle_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(handle_, L' ', cells, COORD{0, 0}, &done);
    ::FillConsoleOutputAttribute(handle_, info.wAttributes, cells, COORD{0, 0}, &done);
    ::SetConsoleCursorPosition(handle_, COORD{0, 0});
  }

 private:
  HANDLE handle_;
  bool ansi_;
};

class WindowsKeys final : public ConsoleKeys {
 public:
  explicit WindowsKeys(HANDLE handle) : handle_(handle) {}

  std::size_t read(char* into, std::size_t size) override {
    while (taken_ == typed_.size()) {
      if (!read_more()) return 0;
    }
    const std::size_t count = std::min(size, typed_.size() - taken_);
    typed_.copy(into, count, taken_);
    taken_ += count;
    return count;
  }

 private:
  // The next piece the console gives. A character in two halves waits for its second.
  bool read_more() {
    wchar_t wide[1024];
    DWORD have = 0;
    if (high_half_ != 0) wide[have++] = high_half_;
    high_half_ = 0;
    DWORD got = 0;
    if (::ReadConsoleW(handle_, wide + have, 1024 - have, &got, nullptr) && got > 0) {
      have += got;
      if (IS_HIGH_SURROGATE(wide[have - 1])) high_half_ = wide[--have];
    } else if (have == 0) {
      return false;
    }
    typed_ = wide_to_cp437(wide, static_cast<int>(have));
    taken_ = 0;
    return true;
  }

  HANDLE handle_;
  std::string typed_;
  std::size_t taken_ = 0;
  wchar_t high_half_ = 0;
};

}  // namespace

void prepare_process() {
  open_null_if_closed(stdin, "r");
  open_null_if_closed(stdout, "w");
  open_null_if_closed(stderr, "w");
  // A typed answer holds code 26 and CR as ordinary characters; output keeps the text mode
  // of Windows, whose files end their lines with CR LF.
  ::_setmode(::_fileno(stdin), _O_BINARY);
}

bool output_is_terminal() {
  return is_console(STD_OUTPUT_HANDLE);
}

bool input_is_terminal() {
  return is_console(STD_INPUT_HANDLE);
}

std::string cp437_for_terminal(unsigned char code) {
  return std::string(1, static_cast<char>(code));
}

bool terminal_uses_utf8() {
  return false;
}

bool pipes_take_cp437() {
  return true;
}

std::unique_ptr<ConsoleScreen> open_console_screen() {
  DWORD mode = 0;
  const HANDLE handle = console_of(STD_OUTPUT_HANDLE, mode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (handle == nullptr || !::GetConsoleScreenBufferInfo(handle, &info)) return nullptr;
  console_before.handle = handle;
  console_before.mode = mode;
  console_before.attributes = info.wAttributes;
  console_before.changed = true;
  ::SetConsoleCtrlHandler(on_break, TRUE);
  DWORD ours = mode | ENABLE_PROCESSED_OUTPUT;
  const bool ansi = !counts_ansi_as_columns() &&
                    ::SetConsoleMode(handle, ours | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  if (!ansi) {
    // Such a console moves to the next line as soon as a character fills the last column.
    // The console model ends every line itself, after column 80 at the latest, so a console
    // 80 columns wide must not do so and leave an empty line behind a full one.
    if (info.dwSize.X >= 80) ours &= ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
    ::SetConsoleMode(handle, ours);
  }
  return std::make_unique<WindowsScreen>(handle, ansi);
}

std::unique_ptr<ConsoleKeys> open_console_keys() {
  DWORD mode = 0;
  const HANDLE handle = console_of(STD_INPUT_HANDLE, mode);
  if (handle == nullptr) return nullptr;
  return std::make_unique<WindowsKeys>(handle);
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

std::tm local_calendar(std::time_t seconds) {
  std::tm parts{};
  ::localtime_s(&parts, &seconds);
  return parts;
}

}  // namespace qlx::platform
