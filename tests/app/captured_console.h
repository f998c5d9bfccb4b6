#pragma once
// A console whose reports and error lines are caught in strings, for the app's tests.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

#include "app/press/console.h"

/// Catches what runs print. The console prints reports on a thread of its own, so the texts
/// are read under a lock.
class CapturedConsole {
 public:
  Console* console() { return &m_console; }

  std::string report() const { return read(m_report); }
  std::string errors() const { return read(m_errors); }

  /// Returns the number of error lines printed.
  int errorLines() const { return static_cast<int>(std::ranges::count(errors(), '\n')); }

 private:
  void append(std::string& to, std::string_view text) {
    const std::lock_guard lock(m_mutex);
    to += text;
  }
  std::string read(const std::string& text) const {
    const std::lock_guard lock(m_mutex);
    return text;
  }

  mutable std::mutex m_mutex;
  std::string m_report;
  std::string m_errors;
  // Last, so that it finishes its reports before the strings go.
  Console m_console{[this](std::string_view text) { append(m_report, text); },
                    [this](std::string_view text) { append(m_errors, text); }};
};
