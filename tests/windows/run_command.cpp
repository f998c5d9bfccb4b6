// Runs a command line as a deployment tool runs an Uninstall entry's command: CreateProcess
// with the line as it stands, then waits for that process and ends with its exit code.
// run_command "COMMAND LINE". Exits 255 where the process cannot be started.

#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 2) return 255;
  wchar_t* const line = _wcsdup(argv[1]);  // CreateProcessW may write to its command line
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 255;
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
