#pragma once
// The output file as a press saves it.

#include <memory>
#include <string_view>

#include <QString>

/// The output being saved: a temporary file beside it, which replaces it only once every byte
/// is written and synced (commit). Let go of uncommitted, it leaves the earlier output as it
/// was and no temporary file. On Linux the new file gets the old one's owner and permissions:
/// its owner and group, its mode, and its access control list or none; on Windows, where
/// another program may hold the output for a moment, the replacing is tried again for a while
/// (save_windows.cpp). Refuses to replace anything but a regular file, and on Linux follows a
/// link at the path only where the saver owns it and it names a file. Throws a Reason
/// (app/system/reason.h).
class OutputFile {
 public:
  explicit OutputFile(const QString& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes `piece` after what was written.
  void write(std::string_view piece);

  /// Puts the file, synced, in place of the output.
  void commit();

 private:
  struct File;
  std::unique_ptr<File> m_file;
};
