#include "app/files.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>

#ifndef _WIN32
#include <sys/stat.h>
#endif

std::runtime_error fileError(std::string_view what, const QString& path, std::string_view reason) {
  return std::runtime_error(std::string(what) + " file \"" +
                            QDir::toNativeSeparators(path).toStdString() +
                            "\": " + std::string(reason));
}

void throwFileError(std::string_view what, const QString& path, std::string_view reason) {
  throw fileError(what, path, reason);
}

void throwFileError(std::string_view what, const QString& path, const QFileDevice& file) {
  throwFileError(what, path, file.errorString().toStdString());
}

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
    default:
      return {};
  }
}

FileId fileIdAt([[maybe_unused]] const QString& path) {
#ifdef _WIN32
  return std::nullopt;
#else
  struct stat status {};
  if (stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  return std::pair<unsigned long long, unsigned long long>(status.st_dev, status.st_ino);
#endif
}
