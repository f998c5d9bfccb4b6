#pragma once
// What the app's tests share: small file helpers, the fixture and what a press makes of it,
// and the check of an error line.

#include <string>

#include <QByteArray>
#include <QDir>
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

/// The fixture's conversion, as a press saves it.
inline const QByteArray converted = fixture("export-converted.tsv");

/// The fixture's report as a press prints it: a line feed, the table and a line feed.
inline std::string fixtureReport() {
  return (QByteArray("\n") + fixture("export-report.txt") + '\n').toStdString();
}

/// An export whose data rows all need no patching: its conversion keeps no row.
inline const QByteArray noRows =
    "ids\tqel_ce_kassaenentree_covidscherm_klantklant\t"
    "qel_ce_kassaenentree_covidscherm_medewerker\t"
    "qel_ce_kassaenentree_covidscherm_typescherm\t\n";

/// The line of a table whose input is no longer the export it was converted from.
inline const QByteArray changedLine =
    "korvex: cannot print the report: the file changed while it was read\n";

/// Whether `errors` is `count` lines, each "korvex: " and `line`.
inline bool isErrorLines(const QString& errors, const QString& line, int count) {
  return errors == QStringLiteral("korvex: %1\n").arg(line).repeated(count);
}

/// Whether `errors` is one line that says why step `what` failed on the file at `path`:
/// "korvex: <what> file "<path>": <reason>", the path as the platform writes it.
inline bool isLineFor(const QString& errors, const QString& what, const QString& path) {
  const QString start =
      QStringLiteral("korvex: %1 file \"%2\": ").arg(what, QDir::toNativeSeparators(path));
  return errors.startsWith(start) && errors.count('\n') == 1 && errors.size() > start.size() + 1;
}
