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

#include "app/failure.h"
#include "app/save.h"

#ifndef NOMINMAX  // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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
      m_handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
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

}  // namespace

struct OutputFile::File {
  std::wstring target;
  TemporaryFile temporary;
};

OutputFile::OutputFile(const QString& path) {
  std::wstring target = nativePath(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Reason(QStringLiteral("is a directory"));
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throw Reason(  // as QSaveFile words it
        QStringLiteral("Existing file %1 is not writable").arg(QDir::toNativeSeparators(path)));
  }
  m_file.reset(new File{target, TemporaryFile(target)});
}

OutputFile::~OutputFile() = default;  // the temporary file, unless renamed, goes with its handle

void OutputFile::write(std::string_view piece) { m_file->temporary.write(piece); }

void OutputFile::commit() { m_file->temporary.replace(m_file->target); }
