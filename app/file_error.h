#pragma once
// The error for a file that cannot be opened, read or written, and the kinds of file a run
// accepts.

#include <filesystem>
#include <string_view>

class QFileDevice;
class QString;

/// Throws std::runtime_error: `what` (such as "cannot open"), the file's path, and `reason`.
[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 std::string_view reason);

/// Throws as above, with the reason that `file` gives.
[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 const QFileDevice& file);

/// Returns the type of the file at `path`, following links: not_found where there is none.
std::filesystem::file_type fileTypeAt(const QString& path);

/// Returns how an error names a special file type, such as "a FIFO" or "a character device";
/// empty for any other type.
std::string_view specialFileName(std::filesystem::file_type type);
