#include "app/save.h"

#include <string>
#include <string_view>
#include <vector>

#include <QFile>
#include <QSaveFile>

#include "app/files.h"
#include "conversion/serialize.h"

#ifdef __linux__
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

// Gives the new file `to` the extended attributes of the file it replaces, as careful editors
// do: its access control list above all (system.posix_acl_access), which would otherwise be
// lost and its mask folded into the group's bits. Attributes this user may not set (such as
// security.*) stay behind; an ACL that cannot be kept fails the save.
void keepExtendedAttributes([[maybe_unused]] const QString& from,
                            [[maybe_unused]] const QFileDevice& to) {
#ifdef __linux__
  const QByteArray path = QFile::encodeName(from);
  const ssize_t size = listxattr(path.constData(), nullptr, 0);
  if (size <= 0) return;  // none, no file yet, or a file system without them
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t listed = listxattr(path.constData(), names.data(), names.size());
  for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(path.constData(), name, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<std::size_t>(length));
    if (getxattr(path.constData(), name, value.data(), value.size()) != length) continue;
    if (fsetxattr(to.handle(), name, value.data(), value.size(), 0) != 0 &&
        std::string_view(name).starts_with("system.posix_acl")) {
      throwFileError("cannot write", from,
                     "cannot keep its access control list: " + std::string(std::strerror(errno)));
    }
  }
#endif
}

}  // namespace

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
  keepExtendedAttributes(path, file);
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
