#include "app/file_error.h"

#include <stdexcept>
#include <string>

#include <QFileDevice>
#include <QString>

void throwFileError(std::string_view what, const QString& path, const QFileDevice& file) {
  throw std::runtime_error(std::string(what) + " file \"" + path.toStdString() +
                           "\": " + file.errorString().toStdString());
}
