#pragma once
// The error for a file that cannot be opened, read or written, and the kinds of file a run
// accepts.

#include <string_view>

class QFileDevice;
class QString;

/// Throws std::runtime_error: `what` (such as "cannot open"), the file's path, and `reason`.
[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 std::string_view reason);

/// Throws as above, with the reason that `file` gives.
[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 const QFileDevice& file);

/// Returns what kind of special file stands at `path` (following links), such as
/// "a FIFO" or "a character device"; empty for a regular file, a directory or nothing.
std::string_view specialFileKind(const QString& path);
