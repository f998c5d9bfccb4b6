#pragma once
// The kinds of file a press meets, and how a line names them.

#include <string>
#include <string_view>

class QString;

/// Throws a Reason (app/system/reason.h), such as "not a regular file (a FIFO)", where the file at
/// `path`, its links followed, is a FIFO, a device or a socket.
void refuseSpecialFile(const QString& path);

/// Returns how a line names the special file type of POSIX st_mode `mode`, such as "a FIFO" or
/// "a character device".
std::string_view specialFileName(unsigned mode);

/// Returns the reason a special file is refused, such as "not a regular file (a FIFO)".
std::string notRegularFile(std::string_view specialName);
