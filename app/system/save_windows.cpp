// The save on Windows. QSaveFile's temporary file there has a name, and stays beside the output
// when korvex is killed during a save; and its one rename fails at once while another program
// (a virus scanner, the search indexer, Explorer's preview, a sync client) has the output open
// for a moment. So the temporary file is marked for deletion the moment it is made, which the
// system carries out when its last handle closes, however korvex ends; it is unmarked only to
// be renamed over the output through its handle, and that rename is tried again for a while.

#include <algorithm>
#include <string>
#include <string_view>
#include <memory>

#include <QDir>
#include <QString>

#include "app/system/reason.h"
#include "app/system/save.h"

#include <windows.h>
// After windows.h:
#include <aclapi.h>

namespace {

// How long a save waits for another program to let go of the output, trying every 100 ms.
// Scanners and indexers hold a file for a second or less; a program the user has the file open
// in (a spreadsheet) holds it until closed, and the line then says so.
constexpr DWORD heldFileWait = 2'000;
constexpr DWORD heldFileRetry = 100;

std::wstring nativePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

[[noreturn]] void throwSystemError(DWORD error = GetLastError()) {
  throw Reason(qt_error_string(static_cast<int>(error)));
}

// The temporary file beside the output: removed by the system when its handle closes, unless
// it was renamed over the output first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& target) {
    for (unsigned attempt = 0; m_handle == INVALID_HANDLE_VALUE; ++attempt) {
      const std::wstring name =
          target + L".korvex-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64() + attempt);
      m_handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (m_handle == INVALID_HANDLE_VALUE &&
          (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
        throwSystemError();
      }
    }
    if (!markForDeletion(true)) {
      const DWORD error = GetLastError();
      CloseHandle(m_handle);
      throwSystemError(error);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!m_replaced) markForDeletion(true);
    CloseHandle(m_handle);
  }

  // Gives the file what the output at `target`, where there is one, has beside its bytes, as
  // the system's own replace (ReplaceFileW) keeps it: its attributes (hidden, system, archive,
  // not indexed) and its access rights (DACL), protected from the folder's or not. Where the
  // rights cannot be kept the save is refused: the new output would take the folder's, which
  // may let others read it.
  void keepPropertiesOf(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;  // no earlier output
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(m_handle, FileBasicInfo, &basic, sizeof basic)) {
      throwSystemError();
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
      return;  // none to be read (a file system without rights): the folder's, as before
    }
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0
                                         ? PROTECTED_DACL_SECURITY_INFORMATION
                                         : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if (const DWORD error =
            SetSecurityInfo(m_handle, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
        error != ERROR_SUCCESS) {
      throw Reason(QStringLiteral("cannot keep its permissions: ") +
                   qt_error_string(static_cast<int>(error)));
    }
  }

  void write(std::string_view piece) {
    while (!piece.empty()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(m_handle, piece.data(), chunk, &written, nullptr)) throwSystemError();
      piece.remove_prefix(written);
    }
  }

  // Puts the file, synced, in place of `target`; retries while another program has either
  // open without letting it be replaced.
  void replace(const std::wstring& target) {
    if (!FlushFileBuffers(m_handle)) throwSystemError();
    const std::size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    const std::unique_ptr<char[]> buffer(new char[size]());  // aligned as any type is
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.get());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    target.copy(rename->FileName, target.size());
    for (DWORD waited = 0;; waited += heldFileRetry) {
      // Unmarked for the rename call alone: killed while it waits for the output, korvex
      // leaves no temporary file.
      if (!markForDeletion(false)) throwSystemError();
      if (SetFileInformationByHandle(m_handle, FileRenameInfo, rename,
                                     static_cast<DWORD>(size))) {
        m_replaced = true;  // the handle is the output's now
        return;
      }
      const DWORD error = GetLastError();
      markForDeletion(true);
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) throwSystemError(error);
      if (waited >= heldFileWait) {
        throw Reason(QStringLiteral("another program has the file open"));
      }
      Sleep(heldFileRetry);
    }
  }

 private:
  bool markForDeletion(bool deletion) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(m_handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
  }

  HANDLE m_handle = INVALID_HANDLE_VALUE;
  bool m_replaced = false;
};

// Returns the path of the file that `path` names, its links followed, or `path` where there is
// no file to open: a link at the output path keeps naming the file that replaces the one it
// named, as on Linux.
std::wstring finalPath(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring named(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleW(file, named.data(), static_cast<DWORD>(named.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < named.size()) break;
    named.resize(length);  // the size it needs, its terminating null included
  }
  CloseHandle(file);
  if (length == 0) return path;
  named.resize(length);
  return named;
}

}  // namespace

struct OutputFile::File {
  std::wstring target;
  TemporaryFile temporary;
};

OutputFile::OutputFile(const QString& path) {
  const std::wstring target =
      finalPath(nativePath(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Reason(QStringLiteral("is a directory"));
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throw Reason(  // as QSaveFile words it
        QStringLiteral("Existing file %1 is not writable").arg(QDir::toNativeSeparators(path)));
  }
  m_file.reset(new File{target, TemporaryFile(target)});
  m_file->temporary.keepPropertiesOf(target);
}

OutputFile::~OutputFile() = default;  // the temporary file, unless renamed, goes with its handle

void OutputFile::write(std::string_view piece) { m_file->temporary.write(piece); }

void OutputFile::commit() { m_file->temporary.replace(m_file->target); }
