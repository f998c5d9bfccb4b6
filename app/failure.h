#pragma once
// The one place that words a failure for the user.

#include <exception>
#include <stdexcept>
#include <string>

class QString;

/// The steps of a press that can fail: the first four on its file.
enum class Step { open, read, convert, write, print };

/// Why a step failed, in the system's words or the program's, without the step and its file:
/// the line adds them. (A std::system_error or a std::bad_alloc is a reason too.)
struct Reason : std::runtime_error {
  using std::runtime_error::runtime_error;
  explicit Reason(const QString& text);
};

/// Returns the line for `error`, which ended `step` on the file at `path`: "korvex: ", the step
/// and its file as the platform writes the path (`cannot read file "<path>"`, `cannot print
/// the report`), ": " and the reason, and a line feed. The core's own errors, which say where
/// in the export they arose ("line 12: ..."), stand alone after "korvex: ".
std::string failureLine(Step step, const QString& path, const std::exception_ptr& error);
