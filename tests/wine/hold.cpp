// A program of the board that holds a file open while the tests run the Windows program
// under wine, as a board program or an editor does:
//   hold FILE none|read READY RELEASE
// opens FILE sharing it with no other program, or only with readers, makes the file READY,
// and keeps FILE open until the file RELEASE is there (a minute at most).
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const DWORD share = std::strcmp(argv[2], "read") == 0 ? FILE_SHARE_READ : 0;
  const HANDLE held = ::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  const HANDLE ready = ::CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) ::CloseHandle(ready);
  for (int waited = 0; waited < 600; ++waited) {
    if (::GetFileAttributesA(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    ::Sleep(100);
  }
  ::CloseHandle(held);
  return 0;
}
