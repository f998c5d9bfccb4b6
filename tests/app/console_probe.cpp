// The console's code page around korvex, for windows_fault_tests. Without an argument, it runs
// itself with "korvex" in a console of its own, code page 437, and exits 0 when that console
// showed UTF-8 while korvex's streams were readied and has 437 again after: 1 where it did not,
// 2 where no console could be had. With "korvex", it readies the streams as korvex does and
// ends, its status the code page it saw.

#ifndef NOMINMAX  // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

#include "app/console.h"

int wmain(int argc, wchar_t* argv[]) {
  if (argc > 1 && std::wcscmp(argv[1], L"korvex") == 0) {
    prepareStandardStreams();
    return static_cast<int>(GetConsoleOutputCP());
  }
  if (argc > 1 && std::wcscmp(argv[1], L"console") == 0) {
    if (!SetConsoleOutputCP(437)) return 2;
    std::wstring command = L"\"" + std::wstring(argv[0]) + L"\" korvex";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD during = 0;
    GetExitCodeProcess(process.hProcess, &during);
    return during == CP_UTF8 && GetConsoleOutputCP() == 437 ? 0 : 1;
  }
  // A console of its own for the check, as a double-click gives one.
  std::wstring command = L"\"" + std::wstring(argv[0]) + L"\" console";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &startup, &process)) {
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
