// Faults tried on the run: bad inputs, failed saves, many runs at once, and a read that never
// ends while the window closes. Every failure must leave one line on standard error, no new
// or temporary file, and an earlier output as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include <QDir>
#include <QFile>
#include <QFutureSynchronizer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/run.h"
#include "tests/app/files.h"

namespace {

const QByteArray converted = fixture("export-converted.tsv");

// Runs with an input in a fresh directory, an output beside it (or elsewhere), and the
// report and errors caught in strings.
struct Runs {
  QTemporaryDir dir;
  QString input = dir.filePath(QStringLiteral("export.tsv"));
  QString output = dir.filePath(QStringLiteral("export-converted.tsv"));
  std::ostringstream report;
  std::ostringstream errors;
  QObject context;

  Runs() {
    if (!writeFile(input, fixture("export.tsv"))) qFatal("cannot write the test input");
  }

  // Starts `count` runs at once and waits until all have finished, saves included.
  void run(int count = 1) {
    QFutureSynchronizer<void> runs;
    for (int i = 0; i < count; ++i) {
      runs.addFuture(startRun(RunSetup{input, output, &report, &errors}, &context));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(runs.futures(), &QFuture<void>::isFinished),
                             10'000);
  }

  std::string error() const { return errors.str(); }
  QStringList files(const QString& path) const {
    return QDir(path).entryList(QDir::Files | QDir::Hidden);
  }
};

// The report of the fixture: a line feed, the table and a line feed.
std::string fixtureReport() {
  return (QByteArray("\n") + fixture("export-report.txt") + '\n').toStdString();
}

// Whether `errors` is one line that starts with "korvex: " and then `start`.
bool isErrorLine(const std::string& errors, const QString& start) {
  const QString text = QString::fromStdString(errors);
  return text.startsWith(QStringLiteral("korvex: ") + start) && text.count('\n') == 1 &&
         text.endsWith('\n');
}

}  // namespace

class RunFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void badInputEndsTheRunAndWritesNothing_data();
  void badInputEndsTheRunAndWritesNothing();
  void anInputThatCannotBeReadEndsTheRun_data();
  void anInputThatCannotBeReadEndsTheRun();
  void anInputRemovedBetweenRunsLeavesTheEarlierOutput();
  void twentyRunsAtOnceGiveTwentyReportsAndOneOutput();
  void fullDiskKeepsTheEarlierOutput();
  void readOnlyDirectoryKeepsTheEarlierOutput();
  void theProgramExitsWhileAReadNeverEnds();
};

void RunFaultTest::badInputEndsTheRunAndWritesNothing_data() {
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QString>("error");
  const QByteArray good = fixture("export.tsv");
  QTest::newRow("not UTF-8 at its first byte")
      << QByteArray("\xFF").append(good) << QStringLiteral("line 1: invalid UTF-8 at byte 1");
  QByteArray cut = good;
  cut.insert(cut.indexOf("\xC3\xBC") + 1, "x");  // inside the two bytes of the u umlaut
  QTest::newRow("not UTF-8 inside a character")
      << cut << QStringLiteral("line 12: invalid UTF-8 at byte 2");
  QTest::newRow("not UTF-8 at its last byte")
      << QByteArray(good).append("\xF0\x9F") << QStringLiteral("line 14: invalid UTF-8 at byte 1");
  QTest::newRow("only line feeds")
      << QByteArray("\n\n\n")
      << QStringLiteral(
             "column \"qel_ce_kassaenentree_covidscherm_klantklant\" not found in line 1");
  QTest::newRow("only tabs")
      << QByteArray("\t\t\t\t")
      << QStringLiteral(
             "column \"qel_ce_kassaenentree_covidscherm_klantklant\" not found in line 1");
}

void RunFaultTest::badInputEndsTheRunAndWritesNothing() {
  QFETCH(QByteArray, input);
  QFETCH(QString, error);
  Runs runs;
  QVERIFY(writeFile(runs.input, input));
  runs.run();
  QCOMPARE(QString::fromStdString(runs.error()), QStringLiteral("korvex: %1\n").arg(error));
  QCOMPARE(runs.report.str(), std::string());
  QCOMPARE(runs.files(runs.dir.path()), QStringList{QStringLiteral("export.tsv")});
}

void RunFaultTest::anInputThatCannotBeReadEndsTheRun_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("error");
  QTest::newRow("a directory") << QStringLiteral("directory")
                               << QStringLiteral(
                                      "cannot open file \"%1\": file to open is a directory");
  QTest::newRow("unreadable") << QStringLiteral("unreadable")
                              << QStringLiteral("cannot open file \"%1\": Permission denied");
  // Reading this process's memory from offset 0 fails with EIO.
  QTest::newRow("a read that fails")
      << QStringLiteral("/proc/self/mem")
      << QStringLiteral("cannot read file \"%1\": Input/output error");
}

void RunFaultTest::anInputThatCannotBeReadEndsTheRun() {
  QFETCH(QString, kind);
  QFETCH(QString, error);
  Runs runs;
  if (kind == QStringLiteral("directory")) {
    QVERIFY(QFile::remove(runs.input));
    QVERIFY(QDir(runs.dir.path()).mkdir(QStringLiteral("export.tsv")));
  } else if (kind == QStringLiteral("unreadable")) {
    if (geteuid() == 0) QSKIP("root reads anything");
    QVERIFY(chmod(QFile::encodeName(runs.input).constData(), 0) == 0);
  } else {
    runs.input = kind;
  }
  runs.run();
  QCOMPARE(QString::fromStdString(runs.error()),
           QStringLiteral("korvex: %1\n").arg(error.arg(runs.input)));
  QCOMPARE(runs.report.str(), std::string());
  QVERIFY(!QFile::exists(runs.output));
}

void RunFaultTest::anInputRemovedBetweenRunsLeavesTheEarlierOutput() {
  Runs runs;
  runs.run();
  QCOMPARE(readFile(runs.output), converted);
  QVERIFY(QFile::remove(runs.input));
  runs.run();
  QVERIFY2(isErrorLine(runs.error(), QStringLiteral("cannot open file \"%1\": ").arg(runs.input)),
           runs.error().c_str());
  QCOMPARE(readFile(runs.output), converted);
}

void RunFaultTest::twentyRunsAtOnceGiveTwentyReportsAndOneOutput() {
  Runs runs;
  runs.run(20);
  std::string reports;
  for (int i = 0; i < 20; ++i) reports += fixtureReport();
  QCOMPARE(runs.report.str(), reports);
  QCOMPARE(runs.error(), std::string());
  QCOMPARE(readFile(runs.output), converted);
  QCOMPARE(runs.files(runs.dir.path()).size(), 2);  // no temporary file left
}

// The input does not fit on a full file system: the save fails, and the earlier output, the
// report and the rest of the disk are as they were.
void RunFaultTest::fullDiskKeepsTheEarlierOutput() {
  const QString small = qEnvironmentVariable("KORVEX_TEST_SMALL_FS");
  if (small.isEmpty()) QSKIP("needs a tiny file system: see with_small_fs.sh");
  Runs runs;
  runs.output = small + QStringLiteral("/export-converted.tsv");
  QVERIFY(writeFile(runs.output, "earlier output"));
  QFile filler(small + QStringLiteral("/filler"));
  QVERIFY(filler.open(QIODevice::WriteOnly));
  const QByteArray block(4096, 'x');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  filler.close();

  runs.run();
  QCOMPARE(runs.report.str(), fixtureReport());
  QVERIFY2(isErrorLine(runs.error(), QStringLiteral("cannot write file \"%1\": ").arg(runs.output)),
           runs.error().c_str());
  QCOMPARE(readFile(runs.output), QByteArray("earlier output"));
  QCOMPARE(runs.files(small),
           (QStringList{QStringLiteral("export-converted.tsv"), QStringLiteral("filler")}));
}

void RunFaultTest::readOnlyDirectoryKeepsTheEarlierOutput() {
  QString readOnly = qEnvironmentVariable("KORVEX_TEST_READ_ONLY_DIR");
  QTemporaryDir own;
  if (readOnly.isEmpty()) {
    // Without a read-only mount, file modes do, for anyone but root.
    if (geteuid() == 0)
      QSKIP("root writes anywhere: needs a read-only mount, see with_small_fs.sh");
    readOnly = own.path();
    QVERIFY(writeFile(readOnly + QStringLiteral("/export-converted.tsv"), "earlier output"));
    QVERIFY(chmod(QFile::encodeName(readOnly).constData(), 0555) == 0);
  }
  Runs runs;
  runs.output = readOnly + QStringLiteral("/export-converted.tsv");
  runs.run();
  QCOMPARE(runs.report.str(), fixtureReport());
  QVERIFY2(isErrorLine(runs.error(), QStringLiteral("cannot write file \"")), runs.error().c_str());
  QCOMPARE(readFile(runs.output), QByteArray("earlier output"));
  QCOMPARE(runs.files(readOnly), QStringList{QStringLiteral("export-converted.tsv")});
  chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// A FIFO that nobody writes to: opening it blocks for ever. Closing the window must still end
// the program, promptly and without output.
void RunFaultTest::theProgramExitsWhileAReadNeverEnds() {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("export.tsv"));
  QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  QProcess window;
  window.start(QStringLiteral(KORVEX_TEST_WINDOW), {fifo, dir.filePath(QStringLiteral("out.tsv")),
                                                    QStringLiteral("2"), QStringLiteral("300")});
  QVERIFY(window.waitForFinished(10'000));
  QCOMPARE(window.exitStatus(), QProcess::NormalExit);
  QCOMPARE(window.exitCode(), 0);
  QCOMPARE(window.readAllStandardOutput(), QByteArray());
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.tsv"))));
}

QTEST_GUILESS_MAIN(RunFaultTest)
#include "fault_test.moc"
