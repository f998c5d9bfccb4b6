#include "app/save.h"

#include <string>
#include <string_view>

#include <QSaveFile>

#include "app/file_error.h"
#include "conversion/serialize.h"

// QSaveFile writes a temporary file beside the target and renames it over the target only
// when everything was written. Unbuffered, so that every write reaches the file system and
// reports its own failure: with a buffer, Qt 6.4's commit() ignores a failed final flush (a
// full disk) and renames a truncated file over the target.
void saveOutput(const QString& path, const conversion::Conversion& rows) {
  // A FIFO or a device at the path would be replaced by a regular file (as root, even
  // /dev/null behind a link).
  if (const std::string_view special = specialFileName(fileTypeAt(path)); !special.empty()) {
    throwFileError("cannot write", path, "not a regular file (" + std::string(special) + ")");
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    throwFileError("cannot write", path, file);
  }
  conversion::serializeRows(rows, [&](std::string_view piece) {
    // A write that fits only partly (a disk filling up) returns what it wrote and sets no
    // error; writing the rest gets the reason.
    while (!piece.empty()) {
      const qint64 written = file.write(piece.data(), static_cast<qint64>(piece.size()));
      if (written <= 0) throwFileError("cannot write", path, file);
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
  });
  if (!file.commit()) throwFileError("cannot write", path, file);
}
