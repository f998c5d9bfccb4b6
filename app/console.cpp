#include "app/console.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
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

void Console::printReport(std::function<void(const base::TextSink&)> write) {
  // The sink names the failure; errors of the report's own making pass as they are.
  const auto sink = [this](std::string_view piece) {
    try {
      m_report(piece);
    } catch (const std::system_error& e) {
      throw std::runtime_error("cannot print the report: " + e.code().message());
    }
  };
  try {
    m_reports.post([this, sink, write = std::move(write)] {
      try {
        write(sink);
      } catch (...) {
        printFailure(std::current_exception());
      }
    });
  } catch (const std::system_error& e) {
    printFailure(std::make_exception_ptr(
        std::runtime_error(std::string("cannot print the report: ") + e.what())));
  }
}

void Console::printFailure(std::exception_ptr error) {
  const std::string line = "korvex: " + failureText(std::move(error)) + '\n';
  const std::lock_guard lock(m_errorsMutex);
  try {
    m_errors(line);
  } catch (const std::system_error&) {
    // Standard error is the last place to say anything: there is nowhere left to tell.
  }
}

Console& standardConsole() {
  // Never destroyed: runs whose reads never end may still hold it when the program exits.
  static auto* const console = new Console([](std::string_view text) { writeAll(1, text); },
                                           [](std::string_view text) { writeAll(2, text); });
  return *console;
}

void prepareStandardStreams() {
#ifdef _WIN32
  // The report holds accented and non-BMP text: the console must read it as UTF-8.
  SetConsoleOutputCP(CP_UTF8);
#else
  signal(SIGPIPE, SIG_IGN);
#endif
}
