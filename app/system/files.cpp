/*
 * Names special file types and refuses a path that leads to one, with an empty name standing for a
 * type that is not special.
 */
#include "app/system/files.h"

#include <filesystem>
#include <system_error>

#include <QFileInfo>
#include <QString>

#include "app/system/reason.h"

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
    // Regular files, directories and missing files end here, and refuseSpecialFile lets them pass.
    default:
      return {};
  }
}

void refuseSpecialFile(const QString& path) {
  std::error_code error;  // no file, or none to be seen: nothing to refuse
  // Given an error code, status() reports failure through its result instead of throwing: a
  // missing file has type not_found, whose name is empty.
  const auto type = std::filesystem::status(QFileInfo(path).filesystemFilePath(), error).type();
  if (const std::string_view special = specialFileName(type); !special.empty()) {
    throw Reason(notRegularFile(special));
  }
}

std::string notRegularFile(std::string_view specialName) {
  return "not a regular file (" + std::string(specialName) + ")";
}
