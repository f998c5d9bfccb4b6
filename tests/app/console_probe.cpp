// The console around korvex, for windows_fault_tests; each check exits 0 when it holds, 1 when
// it does not, 2 where no console could be had.
// - no argument: in a console of its own with code page 437, runs itself with "korvex", which
//   readies the process as korvex does, prints an error line of accented text, and is ended
//   as a kill ends it, with no exit handler run: the console shows the text as it is, and has
//   code page 437 during and after;
// - "title": in a console of its own, readies the streams: the console is titled "korvex";
// - "warn": readies the streams and warns through Qt: the warning goes to the debugger, not to
//   standard error, unless QT_FORCE_STDERR_LOGGING is set.

#include <windows.h>

#include <cwchar>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "app/press/console.h"
#include "app/window/run.h"

int wmain(int argc, wchar_t* argv[]) {
  if (argc > 1 && std::wcscmp(argv[1], L"warn") == 0) {
    prepareProgram();
    qWarning("a warning of Qt's");
    return 0;
  }
  if (argc > 1 && std::wcscmp(argv[1], L"titled") == 0) {
    prepareProgram();
    wchar_t title[64] = {};
    GetConsoleTitleW(title, 64);
    return std::wcscmp(title, L"korvex") == 0 ? 0 : 1;
  }
  if (argc > 1 && std::wcscmp(argv[1], L"korvex") == 0) {
    prepareProgram();
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!GetConsoleScreenBufferInfo(errors, &before)) return 2;
    standardConsole().printLine("korvex: caf\xC3\xA9 \xC3\xB1 \xCE\xA9\n");  // "café ñ Ω"
    standardConsole().finish();
    wchar_t shown[16] = {};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(errors, shown, 16, COORD{0, before.dwCursorPosition.Y}, &read);
    const bool holds = std::wstring_view(shown, read) == L"korvex: caf\u00e9 \u00f1 \u03a9" &&
                       GetConsoleOutputCP() == 437;
    TerminateProcess(GetCurrentProcess(), holds ? 0 : 1);  // as a kill: no exit handler runs
    return 1;  // not reached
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
    DWORD shown = 1;
    GetExitCodeProcess(process.hProcess, &shown);
    return shown == 0 && GetConsoleOutputCP() == 437 ? 0 : 1;
  }
  // A console of its own for the check, as a double-click gives one.
  const bool title = argc > 1 && std::wcscmp(argv[1], L"title") == 0;
  std::wstring command = L"\"" + std::wstring(argv[0]) + (title ? L"\" titled" : L"\" console");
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
