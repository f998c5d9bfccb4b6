#pragma once
// Small file helpers for the app's tests.

#include <QByteArray>
#include <QFile>
#include <QString>

/// Returns the bytes of the file at `path`, or nothing when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes `bytes` to the file at `path`; returns whether all of them were written.
[[nodiscard]] inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Returns the bytes of the file `name` in tests/data.
inline QByteArray fixture(const QByteArray& name) {
  return readFile(QStringLiteral(KORVEX_TEST_DATA "/") + QString::fromUtf8(name));
}
