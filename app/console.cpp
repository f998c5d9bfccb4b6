#include "app/console.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/run.h"
#include "report/table.h"

#ifdef _WIN32
#ifndef NOMINMAX  // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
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

std::string failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

Console::Console(base::TextSink report, base::TextSink errors)
    : m_report(std::move(report)), m_errors(std::move(errors)) {}

bool Console::Job::replaces(const Job& older) const {
  return tables > 0 && older.tables > 0 && older.run->setup().inputPath == run->setup().inputPath &&
         older.run->setup().outputPath == run->setup().outputPath;
}

void Console::Job::operator()() const {
  if (tables == 0) {
    console->writeLine(line);
    return;
  }
  try {
    console->writeReport(*run, tables);
  } catch (const std::bad_alloc&) {
    console->writeLine("korvex: cannot print the report: not enough memory\n");
  } catch (...) {
    console->writeLine("korvex: " + failureText(std::current_exception()) + '\n');
  }
}

void Console::writeReport(const Run& run, int tables) const {
  // The sink names the failure; errors of the report's own making pass as they are.
  const auto out = [this](std::string_view piece) {
    try {
      m_report(piece);
    } catch (const std::system_error& e) {
      throw std::runtime_error("cannot print the report: " + e.code().message());
    }
  };
  const report::Table table(run.conversion().size(), run.conversion().rows());  // rejects no rows
  for (int i = 0; i < tables; ++i) {
    out("\n");
    table.write(out);
    out("\n");
  }
}

void Console::writeLine(const std::string& line) const {
  try {
    m_errors(line);
  } catch (const std::system_error&) {
    // Standard error is the last place to say anything: there is nowhere left to tell.
  }
}

void Console::printReport(std::shared_ptr<const Run> run) {
  const int tables = run->presses();
  try {
    m_printer.post(Job{this, std::move(run), {}, tables});
  } catch (const std::exception& e) {
    writeLine(std::string("korvex: cannot print the report: ") + e.what() + '\n');
  }
}

void Console::printFailure(std::exception_ptr error, std::shared_ptr<const Run> run) {
  std::string line = "korvex: " + failureText(std::move(error)) + '\n';
  try {
    m_printer.post(Job{this, std::move(run), line, 0});
  } catch (const std::exception&) {
    writeLine(line);  // no thread, or no memory, to queue it: better here than nowhere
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
  // The report holds accented and non-BMP text: the console must read it as UTF-8.
  SetConsoleOutputCP(CP_UTF8);
#else
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor: the closed one.
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
#endif
}
