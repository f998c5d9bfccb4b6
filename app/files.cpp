/*
 * Finds the type of the file at a path and words the special types for a refusal. The overload
 * taking a mode turns its bits into a file_type and calls the other, so both share the same
 * phrases.
 */
#include "app/files.h"

#include <system_error>

#include <QFileInfo>
#include <QString>

#ifndef _WIN32
#include <sys/stat.h>
#endif

std::filesystem::file_type fileTypeAt(const QString& path) {
  std::error_code error;  // no file, or none to be seen: not_found or unknown, as it says
  return std::filesystem::status(QFileInfo(path).filesystemFilePath(), error).type();
}

std::string_view specialFileName(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo:
      return "a FIFO";
    case std::filesystem::file_type::character:
      return "a character device";
    case std::filesystem::file_type::block:
      return "a block device";
    case std::filesystem::file_type::socket:
      return "a socket";
    // Regular files, directories and not_found end here, as does unknown.
    default:
      return {};
  }
}

std::string notRegularFile(std::string_view specialName) {
  return "not a regular file (" + std::string(specialName) + ")";
}

std::string_view specialFileName([[maybe_unused]] unsigned mode) {
#ifdef _WIN32
  return {};
#else
  using std::filesystem::file_type;
  if (S_ISFIFO(mode)) return specialFileName(file_type::fifo);
  if (S_ISCHR(mode)) return specialFileName(file_type::character);
  if (S_ISBLK(mode)) return specialFileName(file_type::block);
  if (S_ISSOCK(mode)) return specialFileName(file_type::socket);
  // Reached by any mode the four tests miss, a regular file's too, so this branch never returns
  // empty.
  return "a special file";
#endif
}
