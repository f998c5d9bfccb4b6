#pragma once
// Why the system refused a file: the words of the system's edges, which a press's line
// (app/press/failure.h) puts after its step and its file.

#include <stdexcept>

class QString;

/// Why a step on a file failed, in the system's words or the program's, without the step and
/// its file: the line adds them. (A std::system_error, a base::SourceChanged or a
/// std::bad_alloc is a reason too.)
struct Reason : std::runtime_error {
  using std::runtime_error::runtime_error;
  explicit Reason(const QString& text);
};
