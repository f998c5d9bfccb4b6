#include "app/console.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/export.h"
#include "app/failure.h"
#include "report/table.h"

#ifdef _WIN32
#ifndef NOMINMAX  // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include <QString>
#include <QtGlobal>
#else
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Writes all of `text` to file descriptor `fd` with no buffer in between, so that no failed
// piece stays behind to spoil the next write. Throws std::system_error.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    const int written = _write(fd, text.data(), chunk);
#else
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A stream left non-blocking by whoever started the program: wait until it takes more.
      pollfd writable{fd, POLLOUT, 0};
      poll(&writable, 1, -1);
      continue;
    }
#endif
    if (written < 0) throw std::system_error(errno, std::generic_category());
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

Console::Console(base::TextSink report, base::TextSink errors)
    : m_report(std::move(report)),
      m_errors(std::move(errors)),
      m_printer([this](const Answer& answer) { print(answer); }) {}

void Console::Slot::add(std::string line, int count) {
  if (!answers.empty() && answers.back().line == line) {
    answers.back().count += count;
  } else {
    answers.push_back({std::move(line), count, nullptr});
  }
}

Console::Answer Console::Slot::take() {
  Answer answer = std::move(answers.front());
  answers.pop_front();
  if (answer.line.empty()) {
    answer.table = newestTable;
    // The newest export is let go once no table waits for it.
    if (std::ranges::none_of(answers, [](const Answer& a) { return a.line.empty(); })) {
      newestTable.reset();
    }
  }
  return answer;
}

void Console::printTable(std::shared_ptr<const Export> exported, int presses) {
  try {
    report::Table::requireRows(exported->rows());
  } catch (...) {
    // No table to wait: the export is let go at once. Its save has ended (Export::convert).
    const std::string line = failureLine(Step::print, {}, std::current_exception());
    const std::string saveFailure = exported->saveFailure();
    for (int i = 0; i < presses; ++i) {
      printLine(line);
      if (!saveFailure.empty()) printLine(saveFailure);
    }
    return;
  }
  try {
    m_printer.put([&](Slot& slot) {
      slot.add({}, presses);
      slot.newestTable = std::move(exported);
    });
  } catch (...) {
    writeLine(failureLine(Step::print, {}, std::current_exception()), presses);
  }
}

void Console::printLine(const std::string& line, int presses) {
  try {
    m_printer.put([&](Slot& slot) { slot.add(line, presses); });
  } catch (...) {
    writeLine(line, presses);  // no thread, or no memory, to queue it: better now than never
  }
}

void Console::print(const Answer& answer) const {
  if (!answer.table) {
    writeLine(answer.line, answer.count);
    return;
  }
  writeTable(*answer.table, answer.count);
}

void Console::writeTable(const Export& exported, int count) const {
  for (int i = 0; i < count; ++i) {
    try {
      m_report("\n");
      exported.writeTable(m_report);
      m_report("\n");
    } catch (...) {
      writeLine(failureLine(Step::print, {}, std::current_exception()));
    }
    // Each press's answer: its table, then, where the export was not saved, the save's line.
    if (const std::string failure = exported.saveFailure(); !failure.empty()) writeLine(failure);
  }
}

void Console::writeLine(const std::string& line, int count) const {
  for (int i = 0; i < count; ++i) {
    try {
      m_errors(line);
    } catch (const std::system_error&) {
      // Standard error is the last place to say anything: there is nowhere left to tell.
    }
  }
}

Console& standardConsole() {
  static Console console([](std::string_view text) { writeAll(1, text); },
                         [](std::string_view text) { writeAll(2, text); });
  return console;
}

void prepareStandardStreams() {
#ifdef _WIN32
  // The report is the same bytes as on Linux: no CR before each LF.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  // The report holds accented and non-BMP text: the console must read it as UTF-8. The code
  // page is the console's, shared with the shell that started korvex: given back at exit.
  static const UINT userCodePage = GetConsoleOutputCP();  // 0: no console
  if (userCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { SetConsoleOutputCP(userCodePage); });
  }
  // A console made for korvex alone (a double-click, the Start menu) bears its name, not the
  // path of korvex.exe; one that a shell shares keeps the shell's title.
  DWORD attached[2];
  if (GetConsoleProcessList(attached, 2) == 1) SetConsoleTitleW(L"korvex");
  // Qt's own warnings go to the debugger, as they do for a program without a console, not
  // among the tables and error lines; QT_FORCE_STDERR_LOGGING=1 brings them back, as it does
  // anywhere.
  if (!qEnvironmentVariableIsSet("QT_FORCE_STDERR_LOGGING")) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
      const QString line = qFormatLogMessage(type, context, message) + u'\n';
      OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.utf16()));
    });
  }
#else
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor: the closed one.
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // A writer that opens the input while its read lease is held (input.cpp) breaks the lease,
  // and the system tells with SIGIO, which would end the program.
  signal(SIGIO, SIG_IGN);
#endif
}
