// The output on Linux and other POSIX systems: a QSaveFile that keeps the old file's owner and
// permissions.
#include "app/system/save.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/system/files.h"
#include "app/system/reason.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#endif

// QSaveFile writes a temporary file beside the target and renames it over the target only
// when everything was written. Unbuffered, so that every write reaches the file system and
// reports its own failure: with a buffer, Qt 6.4's commit() ignores a failed final flush (a
// full disk) and renames a truncated file over the target.
struct OutputFile::File {
  explicit File(const QString& path) : file(path) {}
  QSaveFile file;
};

namespace {

#ifdef __linux__
constexpr const char* accessAcl = "system.posix_acl_access";

[[noreturn]] void throwCannotKeep(const char* what) {
  throw Reason("cannot keep its " + std::string(what) + ": " + std::strerror(errno));
}
#endif

// Gives the new file `to` the owner and permissions of the file it replaces, as careful
// editors do: its owner and group, its extended attributes, above all its access control list
// (system.posix_acl_access), or no ACL where it had none, although the new file took the
// folder's default ACL; then its mode. Attributes this user may not set (such as security.*)
// stay behind; an owner, group or ACL that cannot be kept fails the save. A file new at the
// path keeps what the folder gave it.
#ifdef __linux__
void keepPermissions(const QString& from, const QFileDevice& to) {
  const QByteArray path = QFile::encodeName(from);
  struct stat old {};
  if (stat(path.constData(), &old) != 0) return;
  // The new file is the saver's. Handed to the saver, the output would lock its owner out, and
  // its old mode would make a set-user-ID program of the saver's out of the input's bytes; so
  // it keeps its owner and group (root may give both, an owner its own groups), or stays as it
  // was. The change of owner clears set-ID bits, which the mode below then gives back.
  struct stat made {};
  if (fstat(to.handle(), &made) != 0) throwCannotKeep("owner and group");
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      fchown(to.handle(), old.st_uid, old.st_gid) != 0) {
    throwCannotKeep("owner and group");
  }
  bool hadAcl = false;
  const ssize_t size = listxattr(path.constData(), nullptr, 0);
  std::vector<char> names(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
  const ssize_t listed = size > 0 ? listxattr(path.constData(), names.data(), names.size()) : 0;
  for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(path.constData(), name, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<std::size_t>(length));
    if (getxattr(path.constData(), name, value.data(), value.size()) != length) continue;
    const bool acl = std::string_view(name).starts_with("system.posix_acl");
    hadAcl = hadAcl || std::string_view(name) == accessAcl;
    if (fsetxattr(to.handle(), name, value.data(), value.size(), 0) != 0 && acl) {
      throwCannotKeep("access control list");
    }
  }
  if (!hadAcl && fremovexattr(to.handle(), accessAcl) != 0 && errno != ENODATA &&
      errno != EOPNOTSUPP) {
    throwCannotKeep("access control list");
  }
  // With an ACL, the group's bits are its mask, which the ACL just set alike.
  if (fchmod(to.handle(), old.st_mode & 07777) != 0) throwCannotKeep("mode");
}
#else
void keepPermissions(const QString& /*from*/, const QFileDevice& /*to*/) {}
#endif


// Returns the file that a save at `path` replaces: `path`, or the file that a link there names.
// A link is followed only where the one who saves owns it, as Linux follows links in a folder
// that others may write to (fs.protected_symlinks): another user's link would aim the save,
// whose bytes the export's author chooses, at any file the saver may write, and a link to no
// file would make one where it points. The link's file is named here, once, so that a link
// changed after it is weighed is not followed.
QString savedFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat link {};
  if (lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  if (link.st_uid != geteuid()) throw Reason("a link that another user owns (not followed)");
  const QString target = QFileInfo(path).canonicalFilePath();
  if (target.isEmpty()) throw Reason("a link to no file (not followed)");
  return target;
}

}  // namespace

OutputFile::OutputFile(const QString& path) {
  const QString target = savedFile(path);
  // A FIFO or a device at the path would be replaced by a regular file (as root, even
  // /dev/null behind a link).
  refuseSpecialFile(target);
  m_file = std::make_unique<File>(target);
  QSaveFile& file = m_file->file;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw Reason(file.errorString());
  keepPermissions(target, file);
}

OutputFile::~OutputFile() = default;  // QSaveFile discards what was not committed

void OutputFile::write(std::string_view piece) {
  // A write that fits only partly (a disk filling up) returns what it wrote and sets no error;
  // writing the rest gets the reason.
  QSaveFile& file = m_file->file;
  while (!piece.empty()) {
    const qint64 written = file.write(piece.data(), static_cast<qint64>(piece.size()));
    if (written <= 0) throw Reason(file.errorString());
    piece.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::commit() {
  if (!m_file->file.commit()) throw Reason(m_file->file.errorString());
}
