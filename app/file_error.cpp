/*
 * Words file errors as one exception text and names the file types that are not ordinary files.
 */
#include "app/file_error.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QFileDevice>
#include <QFileInfo>
#include <QString>

void throwFileError(std::string_view what, const QString& path, std::string_view reason) {
  throw std::runtime_error(std::string(what) + " file \"" + path.toStdString() +
                           "\": " + std::string(reason));
}

// Takes the reason from the device's current error string, so call it before another operation on
// `file` can change that.
void throwFileError(std::string_view what, const QString& path, const QFileDevice& file) {
  throwFileError(what, path, file.errorString().toStdString());
}

std::filesystem::file_type fileTypeAt(const QString& path) {
  // Passing an error code selects the overload of status() that reports a failed lookup through
  // the type instead of throwing.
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
    // Regular files, directories and not_found all end here, so an empty name means "not special",
    // not "exists".
    default:
      return {};
  }
}
