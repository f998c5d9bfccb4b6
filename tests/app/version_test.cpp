// The whole program while another program changes its input: what a table prints is the
// table of the version that was converted and saved, whole or a part of it followed by one
// line; and every press is answered, also one under way when korvex ends.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/app/files.h"
#include "tests/app/program.h"

namespace {

// The ways another program changes an export in place (cp, rsync --inplace, an editor), each
// past the part that a table blocked behind its console has read.
enum class Change {
  cut,
  copiedOver,
  moreColumns,
  widerCell,
  shortRow,
  timePutBack,
  grown,
  deleted,
  linkToItself,
};

// Writes `bytes` over the file at `path` from `offset` on, in place: the size stays, unless
// the bytes reach past its end.
bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && file.seek(offset) &&
         file.write(bytes) == bytes.size();
}

// Replaces the first `from` after byte `offset` of the file at `path` with `to`, of the same
// length, in place.
bool replaceAfter(const QString& path, qint64 offset, const QByteArray& from,
                  const QByteArray& to) {
  const qsizetype at = readFile(path).indexOf(from, offset);
  return from.size() == to.size() && at >= 0 && writeAt(path, at, to);
}

bool change(Change how, const QString& path) {
  const qint64 size = QFileInfo(path).size();
  const qint64 late = size * 3 / 4;
  const QByteArray row = "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t";
  switch (how) {
    case Change::cut:
      return QFile::resize(path, size / 2);
    case Change::copiedOver:
      return writeFile(path, fixture("export.tsv"));
    case Change::moreColumns:
      return replaceAfter(path, late, row, "Centrum\tAmsterdam\tKoopmans\t(hangend)\t\t\t4\t");
    case Change::widerCell:
      return replaceAfter(path, late, row, "CentrumAmsterdamKoopmans (hangend)\t\t\t\t\t4\t");
    case Change::shortRow:
      return replaceAfter(path, late, row, "Centrum\tAmsterdam\tKoopmans (hangend)xxx4\t");
    case Change::timePutBack: {
      struct stat before {};
      if (stat(QFile::encodeName(path).constData(), &before) != 0) return false;
      const timespec times[2] = {before.st_atim, before.st_mtim};
      return replaceAfter(path, late, row, "Centrum\tRotterdam\tKoopmans (hangend)\t\t\t4\t") &&
             utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }
    case Change::grown:
      return writeAt(path, size, "Centrum\tAmsterdam\tNidrac\t\t\t4\t\n");
    case Change::deleted:
      return QFile::remove(path);
    case Change::linkToItself:
      return QFile::remove(path) && QFile::link(path, path);
  }
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class VersionTest : public QObject {
  Q_OBJECT

 private slots:
  void aTableIsOfTheSavedVersion_data();
  void aTableIsOfTheSavedVersion();
  void aPressUnderWayIsAnsweredAtTheEnd_data();
  void aPressUnderWayIsAnsweredAtTheEnd();
};

// The input changed in place while its table waits behind a console that nobody reads: once
// read, the console shows the saved version's table, whole, or a part of it and one line; the
// output is the saved version's; korvex ends once its window closes.
void VersionTest::aTableIsOfTheSavedVersion_data() {
  QTest::addColumn<Change>("how");
  QTest::newRow("cut (cp and > first truncate)") << Change::cut;
  QTest::newRow("another export copied over it") << Change::copiedOver;
  QTest::newRow("same size, a row of more columns") << Change::moreColumns;
  QTest::newRow("same size, a cell wider than measured") << Change::widerCell;
  QTest::newRow("same size, a row too short for a column") << Change::shortRow;
  QTest::newRow("same size, the modification time put back") << Change::timePutBack;
  QTest::newRow("rows appended") << Change::grown;
  QTest::newRow("deleted") << Change::deleted;
  QTest::newRow("a link to itself") << Change::linkToItself;
}

void VersionTest::aTableIsOfTheSavedVersion() {
  QFETCH(Change, how);
  // 9 MB, whose table (40 MB) goes far past what the blocked console lets be read, and past
  // what the threads of the table read ahead (a block of 1 MiB each: 15 MiB on 15 cores).
  const QByteArray exported = largeExport(200'000);
  const Expected saved(exported);
  Program program;
  QVERIFY(writeFile(program.input, exported));
  const int reader = program.consoleOnFifo();
  QVERIFY(reader >= 0);
  QVERIFY(program.start());
  program.press();
  QTRY_COMPARE_WITH_TIMEOUT(readFile(program.output), saved.output, 30'000);
  QVERIFY(change(how, program.input));

  QByteArray printed;
  QTRY_VERIFY_WITH_TIMEOUT((drain(reader, printed), printed.size() == saved.report.size() ||
                                                        program.errorLines() > 0),
                           30'000);
  QVERIFY(program.close());
  drain(reader, printed);
  close(reader);
  QVERIFY(saved.report.startsWith(printed));
  if (how == Change::grown) {  // the saved version is all there: its table is shown whole
    QCOMPARE(printed.size(), saved.report.size());
    QCOMPARE(program.errors(), QString());
  } else {
    QVERIFY(printed.size() < saved.report.size());
    QCOMPARE(program.errors(), QString::fromLatin1(changedLine));
  }
  QCOMPARE(readFile(program.output), saved.output);
}

// A press whose read is under way when the window closes, or an interrupt comes, is answered:
// its save finishes, then its table is printed (a close) or counted (an interrupt). Each read
// of the input takes a while (a slow network folder).
void VersionTest::aPressUnderWayIsAnsweredAtTheEnd_data() {
  QTest::addColumn<bool>("interrupted");
  QTest::newRow("window closed") << false;
  QTest::newRow("SIGINT") << true;
}

void VersionTest::aPressUnderWayIsAnsweredAtTheEnd() {
  QFETCH(bool, interrupted);
  const QByteArray exported = largeExport(20'000);  // 1.3 MB: reads of 64 kB, 0.1 s each
  const Expected large(exported);
  Program program;
  QVERIFY(writeFile(program.input, exported));
  program.onSlowFileSystem(100'000);
  QVERIFY(program.start());
  program.press();
  QTRY_VERIFY(program.reads() > 0);  // the read has begun the save
  if (interrupted) {
    QCOMPARE(kill(static_cast<pid_t>(program.process.processId()), SIGINT), 0);
    QVERIFY(program.process.waitForFinished(60'000));
    QCOMPARE(program.process.exitCode(), SIGINT);
    QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 1 table not printed\n"));
  } else {
    QVERIFY(QFileInfo::exists(program.output) == false);
    program.process.closeWriteChannel();
    QVERIFY(program.process.waitForFinished(60'000));
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(program.report(), large.report.toStdString());
    QCOMPARE(program.errors(), QString());
  }
  QCOMPARE(readFile(program.output), large.output);
}

QTEST_GUILESS_MAIN(VersionTest)
#include "version_test.moc"
