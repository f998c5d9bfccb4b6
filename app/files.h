#pragma once
// The kinds of file a press meets, and how a line names them.

#include <filesystem>
#include <string>
#include <string_view>

class QString;

/// Returns the type of the file at `path`, following links: not_found where there is none.
std::filesystem::file_type fileTypeAt(const QString& path);

/// Returns how a line names a special file type, such as "a FIFO" or "a character device";
/// empty for any other type. The second form takes a POSIX st_mode.
std::string_view specialFileName(std::filesystem::file_type type);
std::string_view specialFileName(unsigned mode);

/// Returns the reason a special file is refused, such as "not a regular file (a FIFO)".
std::string notRegularFile(std::string_view specialName);
