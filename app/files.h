#pragma once
// The files a run touches: the error for one that cannot be opened, read or written, the kinds
// of file a run accepts, and how a path is shown and told apart from another.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

class QFileDevice;
class QString;

/// Returns the error for a file: `what` (such as "cannot open"), the file's path as the
/// platform writes it, and `reason`.
std::runtime_error fileError(std::string_view what, const QString& path, std::string_view reason);

/// Throws fileError(what, path, reason).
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

/// What tells one file from another: its device and inode, following links. Empty where
/// there is no file, or where the platform gives no such number (Windows).
using FileId = std::optional<std::pair<unsigned long long, unsigned long long>>;
FileId fileIdAt(const QString& path);
