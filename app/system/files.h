#pragma once
// The kinds of file a press meets, and how a line names them.

#include <filesystem>
#include <string>
#include <string_view>

class QString;

/// Throws a Reason (app/system/reason.h), such as "not a regular file (a FIFO)", where the file at
/// `path`, its links followed, is a FIFO, a device or a socket.
void refuseSpecialFile(const QString& path);

/// Returns how a line names the special file type `type`, such as "a FIFO" or "a character
/// device"; nothing for another type.
std::string_view specialFileName(std::filesystem::file_type type);

/// Returns the reason a special file is refused, such as "not a regular file (a FIFO)".
std::string notRegularFile(std::string_view specialName);
