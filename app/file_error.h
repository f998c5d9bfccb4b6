#pragma once
// The error for a file that cannot be opened, read or written.

#include <string_view>

class QFileDevice;
class QString;

/// Throws std::runtime_error: `what` (such as "cannot open"), the file's path, and the reason
/// that `file` gives.
[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 const QFileDevice& file);
