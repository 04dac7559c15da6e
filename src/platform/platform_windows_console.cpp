// The Windows console: text shown through its calls, typed lines read through them, and its
// mode and colours given back at the end.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

bool write_to_error_console(std::string_view utf8) {
  DWORD mode = 0;
  const HANDLE console = console_of(STD_ERROR_HANDLE, mode);
  if (console == nullptr) return false;
  const std::wstring text = utf8_to_wide(utf8);
  DWORD written = 0;
  return ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) != 0;
}

}  // namespace qlx::platform
