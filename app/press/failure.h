#pragma once
// The one place that tells failures apart and words them for the user.

#include <exception>
#include <string>

#include "app/system/reason.h"

class QString;

/// The steps of a press that can fail: the first four on its file.
enum class Step { open, read, convert, write, print };

/// What kind of failure an error is.
enum class Failure {
  toRead,       ///< the file could not be read, or changed: the system's error, a Reason
  ofTheExport,  ///< a fault of the export that the core found (its text, a column, a row)
  other,        ///< anything else: no memory, a fault of the program
};

/// Returns the kind of `error`.
Failure failureOf(const std::exception_ptr& error);

/// Returns the line for `error`, which ended `step` on the file at `path`: "korvex: ", the step
/// and its file as the platform writes the path (`cannot read file "<path>"`, `cannot print
/// the report`), ": " and the reason, and a line feed. The core's own errors, which say where
/// in the export they arose ("line 12: ..."), stand alone after "korvex: "; but one met while
/// the table is printed, whose bytes the first pass found without it, means the file changed.
std::string failureLine(Step step, const QString& path, const std::exception_ptr& error);
