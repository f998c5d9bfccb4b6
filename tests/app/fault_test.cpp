// Faults tried on the run and on the whole program: bad inputs, special files, failed saves,
// a closed, full or blocked console, reads that never end, and the platform's limits. Every
// failure must leave one line on standard error, no new or temporary file, an earlier output
// as it was, and a program that answers the next press.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/press/presses.h"
#include "tests/app/captured_console.h"
#include "tests/app/files.h"
#include "tests/app/program.h"
#include "tests/app/run_harness.h"

namespace {

// Fills the file system of `directory` with the file "filler"; returns its path.
QString fillUp(const QString& directory) {
  const QString path = directory + QStringLiteral("/filler");
  QFile filler(path);
  if (!filler.open(QIODevice::WriteOnly)) qFatal("cannot write the filler");
  const QByteArray block(4096, 'x');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  return path;
}

// Whether `errors` is one line, "korvex: " and then `start` and a reason of the platform's.
bool isErrorLine(const std::string& errors, const QString& start) {
  const QString text = QString::fromStdString(errors);
  return text.count('\n') == 1 && text.endsWith('\n') &&
         text.startsWith(QStringLiteral("korvex: ") + start);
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
  void aSpecialFileAtTheOutputIsNeverReplaced_data();
  void aSpecialFileAtTheOutputIsNeverReplaced();
  void aLinkAtTheOutputIsFollowedOnlyWhereTheSaverOwnsIt_data();
  void aLinkAtTheOutputIsFollowedOnlyWhereTheSaverOwnsIt();
  void fullDiskKeepsTheEarlierOutput_data();
  void fullDiskKeepsTheEarlierOutput();
  void readOnlyDirectoryKeepsTheEarlierOutput();

  // The whole program in a process of its own.
  void aConsoleThatFailsLosesOnlyTheReport_data();
  void aConsoleThatFailsLosesOnlyTheReport();
  void aConsoleThatFillsUpWorksOnceThereIsRoom();
  void anInputTooLargeOrEndlessEndsTheRun_data();
  void anInputTooLargeOrEndlessEndsTheRun();
  void noThreadEndsTheRunWithALine();
  void closedStandardStreamsTakeNoFileOfTheProgram_data();
  void closedStandardStreamsTakeNoFileOfTheProgram();
  void aFileSizeLimitFailsTheWriteNotTheProgram();
  void theOutputKeepsItsPermissions_data();
  void theOutputKeepsItsPermissions();
  void anInputThatIsBeingWrittenIsRefused_data();
  void anInputThatIsBeingWrittenIsRefused();
  void anInputUnderAWriteLeaseIsWaitedFor_data();
  void anInputUnderAWriteLeaseIsWaitedFor();
  void theOutputKeepsItsOwner_data();
  void theOutputKeepsItsOwner();
  void anInterruptDropsTheTablesThatWait_data();
  void anInterruptDropsTheTablesThatWait();
  void anInterruptFinishesTheSaveASecondEndsAtOnce_data();
  void anInterruptFinishesTheSaveASecondEndsAtOnce();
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
  RunHarness runs;
  QVERIFY(writeFile(runs.input, input));
  runs.run();
  QCOMPARE(QString::fromStdString(runs.error()), QStringLiteral("korvex: %1\n").arg(error));
  QCOMPARE(runs.out.report(), std::string());
  QCOMPARE(runs.files(runs.dir.path()), QStringList{QStringLiteral("export.tsv")});
}

enum class Unreadable { directory, noPermission, failingRead };

void RunFaultTest::anInputThatCannotBeReadEndsTheRun_data() {
  QTest::addColumn<Unreadable>("kind");
  QTest::addColumn<QString>("error");
  QTest::newRow("a directory") << Unreadable::directory
                               << QStringLiteral(
                                      "cannot open file \"%1\": file to open is a directory");
  QTest::newRow("unreadable") << Unreadable::noPermission
                              << QStringLiteral("cannot open file \"%1\": Permission denied");
  QTest::newRow("a read that fails")
      << Unreadable::failingRead << QStringLiteral("cannot read file \"%1\": Input/output error");
}

void RunFaultTest::anInputThatCannotBeReadEndsTheRun() {
  QFETCH(Unreadable, kind);
  QFETCH(QString, error);
  RunHarness runs;
  switch (kind) {
    case Unreadable::directory:
      QVERIFY(QFile::remove(runs.input));
      QVERIFY(QDir(runs.dir.path()).mkdir(QStringLiteral("export.tsv")));
      break;
    case Unreadable::noPermission:
      if (geteuid() == 0) QSKIP("root reads anything");
      QVERIFY(chmod(QFile::encodeName(runs.input).constData(), 0) == 0);
      break;
    case Unreadable::failingRead:
      runs.input = QStringLiteral("/proc/self/mem");  // read from offset 0: EIO
      break;
  }
  runs.run();
  QCOMPARE(QString::fromStdString(runs.error()),
           QStringLiteral("korvex: %1\n").arg(error.arg(runs.input)));
  QCOMPARE(runs.out.report(), std::string());
  QVERIFY(!QFile::exists(runs.output));
}

void RunFaultTest::anInputRemovedBetweenRunsLeavesTheEarlierOutput() {
  RunHarness runs;
  runs.run();
  QCOMPARE(readFile(runs.output), converted);
  QVERIFY(QFile::remove(runs.input));
  runs.run();
  QVERIFY2(isErrorLine(runs.error(), QStringLiteral("cannot open file \"%1\": ").arg(runs.input)),
           runs.error().c_str());
  QCOMPARE(readFile(runs.output), converted);
}

void RunFaultTest::twentyRunsAtOnceGiveTwentyReportsAndOneOutput() {
  RunHarness runs;
  runs.run(20);
  std::string reports;
  for (int i = 0; i < 20; ++i) reports += fixtureReport();
  QCOMPARE(runs.out.report(), reports);
  QCOMPARE(runs.error(), std::string());
  QCOMPARE(readFile(runs.output), converted);
  QCOMPARE(runs.files(runs.dir.path()).size(), 2);  // no temporary file left
}

// A FIFO or a device at the output path, or a link to one, stays as it is: the save is
// refused. A link to a regular file is kept, and the file it names replaced.
enum class AtOutput { fifo, device, regularFile };

void RunFaultTest::aSpecialFileAtTheOutputIsNeverReplaced_data() {
  QTest::addColumn<AtOutput>("kind");
  QTest::addColumn<bool>("throughLink");
  QTest::addColumn<QString>("error");  // empty: the save works
  QTest::newRow("a FIFO") << AtOutput::fifo << false << QStringLiteral("(a FIFO)");
  QTest::newRow("a link to a FIFO") << AtOutput::fifo << true << QStringLiteral("(a FIFO)");
  QTest::newRow("a character device")
      << AtOutput::device << false << QStringLiteral("(a character device)");
  QTest::newRow("a link to a regular file") << AtOutput::regularFile << true << QString();
}

void RunFaultTest::aSpecialFileAtTheOutputIsNeverReplaced() {
  QFETCH(AtOutput, kind);
  QFETCH(bool, throughLink);
  QFETCH(QString, error);
  RunHarness runs;
  const QString target = runs.dir.filePath(QStringLiteral("target"));
  const QByteArray targetName = QFile::encodeName(target);
  switch (kind) {
    case AtOutput::fifo:
      QVERIFY(mkfifo(targetName.constData(), 0600) == 0);
      break;
    case AtOutput::device:
      // The null device, made here rather than replacing /dev/null itself should this fail.
      if (mknod(targetName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        QSKIP("making a device needs root");
      }
      break;
    case AtOutput::regularFile:
      QVERIFY(writeFile(target, "earlier output"));
      break;
  }
  if (throughLink) {
    QVERIFY(QFile::link(target, runs.output));
  } else {
    runs.output = target;
  }

  runs.run();
  QCOMPARE(runs.out.report(), fixtureReport());
  if (error.isEmpty()) {
    QCOMPARE(runs.error(), std::string());
    QCOMPARE(readFile(target), converted);
  } else {
    QCOMPARE(QString::fromStdString(runs.error()),
             QStringLiteral("korvex: cannot write file \"%1\": not a regular file %2\n")
                 .arg(runs.output, error));
    struct stat status {};
    QVERIFY(lstat(targetName.constData(), &status) == 0);
    QVERIFY(!S_ISREG(status.st_mode));
  }
  QCOMPARE(QFileInfo(runs.output).isSymLink(), throughLink);
  QCOMPARE(runs.files(runs.dir.path()).size(), throughLink ? 3 : 2);
}

// A link at the output is followed only where the one who saves owns it. In a folder of
// another user's (a shared or a downloads folder), that user's link to a file of the saver's
// (one in a folder only root may enter), or a link to no file, gets the line, and nothing is
// written where it points; the table is still printed. Root alone can make such a folder here.
enum class OutputLink { anotherUsersToAFile, anotherUsersToNoFile, ownToNoFile };

void RunFaultTest::aLinkAtTheOutputIsFollowedOnlyWhereTheSaverOwnsIt_data() {
  QTest::addColumn<OutputLink>("kind");
  QTest::addColumn<QString>("reason");
  QTest::newRow("another user's, to a root-only file")
      << OutputLink::anotherUsersToAFile << QStringLiteral("a link that another user owns");
  QTest::newRow("another user's, to no file")
      << OutputLink::anotherUsersToNoFile << QStringLiteral("a link that another user owns");
  QTest::newRow("one's own, to no file")
      << OutputLink::ownToNoFile << QStringLiteral("a link to no file");
}

void RunFaultTest::aLinkAtTheOutputIsFollowedOnlyWhereTheSaverOwnsIt() {
  QFETCH(OutputLink, kind);
  QFETCH(QString, reason);
  if (geteuid() != 0) QSKIP("a folder of another user's needs root");
  constexpr uid_t nobody = 65534;
  RunHarness runs;
  const QString shared = runs.dir.filePath(QStringLiteral("shared"));
  const QString rootOnly = runs.dir.filePath(QStringLiteral("root-only"));
  QVERIFY(QDir().mkdir(shared) && QDir().mkdir(rootOnly));
  QCOMPARE(chown(QFile::encodeName(shared).constData(), nobody, nobody), 0);
  QCOMPARE(chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
  const QString secret = rootOnly + QStringLiteral("/secret");
  if (kind == OutputLink::anotherUsersToAFile) QVERIFY(writeFile(secret, "root's own\n"));
  runs.output = shared + QStringLiteral("/export-converted.tsv");
  QVERIFY(QFile::link(secret, runs.output));
  if (kind != OutputLink::ownToNoFile) {
    QCOMPARE(lchown(QFile::encodeName(runs.output).constData(), nobody, nobody), 0);
  }

  runs.run();
  QCOMPARE(runs.out.report(), fixtureReport());
  QCOMPARE(QString::fromStdString(runs.error()),
           QStringLiteral("korvex: cannot write file \"%1\": %2 (not followed)\n")
               .arg(runs.output, reason));
  QCOMPARE(readFile(secret), kind == OutputLink::anotherUsersToAFile ? "root's own\n" : "");
  QCOMPARE(QFileInfo::exists(secret), kind == OutputLink::anotherUsersToAFile);
  QVERIFY(QFileInfo(runs.output).isSymLink());
  QCOMPARE(runs.files(shared).size(), 1);
}

// The output does not fit on a full or a nearly full file system: the save fails with the
// reason, and the earlier output, the report and the rest of the disk are as they were. On a
// nearly full one, the first write fits in part, which the file system reports as no error.
void RunFaultTest::fullDiskKeepsTheEarlierOutput_data() {
  QTest::addColumn<qint64>("room");
  QTest::newRow("full") << qint64{0};
  QTest::newRow("nearly full") << qint64{40'000};
}

void RunFaultTest::fullDiskKeepsTheEarlierOutput() {
  QFETCH(qint64, room);
  const QString small = qEnvironmentVariable("KORVEX_TEST_SMALL_FS");
  if (small.isEmpty()) QSKIP("needs a tiny file system: see with_small_fs.sh");
  RunHarness runs;
  QVERIFY(writeFile(runs.input, largeExport(2'000)));  // an output of over 100 kB
  runs.output = small + QStringLiteral("/export-converted.tsv");
  QVERIFY(writeFile(runs.output, "earlier output"));
  QFile filler(fillUp(small));
  QVERIFY(filler.resize(std::max<qint64>(filler.size() - room, 0)));

  runs.run();
  QVERIFY(runs.out.report().size() > 100'000);
  QCOMPARE(QString::fromStdString(runs.error()),
           QStringLiteral("korvex: cannot write file \"%1\": No space left on device\n")
               .arg(runs.output));
  QCOMPARE(readFile(runs.output), QByteArray("earlier output"));
  QCOMPARE(runs.files(small),
           (QStringList{QStringLiteral("export-converted.tsv"), QStringLiteral("filler")}));
  QVERIFY(filler.remove() && QFile::remove(runs.output));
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
  RunHarness runs;
  runs.output = readOnly + QStringLiteral("/export-converted.tsv");
  runs.run();
  QCOMPARE(runs.out.report(), fixtureReport());
  QVERIFY2(isErrorLine(runs.error(), QStringLiteral("cannot write file \"")), runs.error().c_str());
  QCOMPARE(readFile(runs.output), QByteArray("earlier output"));
  QCOMPARE(runs.files(readOnly), QStringList{QStringLiteral("export-converted.tsv")});
  chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// Standard output on a pipe whose reader has gone, or on a full device: each press saves its
// output and says, in one line, why its report could not be printed; the program lives on.
void RunFaultTest::aConsoleThatFailsLosesOnlyTheReport_data() {
  QTest::addColumn<QString>("console");
  QTest::addColumn<QString>("reason");
  QTest::newRow("a reader that has gone")
      << QStringLiteral("fifo") << QStringLiteral("Broken pipe");
  QTest::newRow("a full device") << QStringLiteral("/dev/full")
                                 << QStringLiteral("No space left on device");
}

void RunFaultTest::aConsoleThatFailsLosesOnlyTheReport() {
  QFETCH(QString, console);
  QFETCH(QString, reason);
  const Expected expected(largeExport(2'000));
  Program program;
  QVERIFY(writeFile(program.input, largeExport(2'000)));
  int reader = -1;
  if (console == QStringLiteral("fifo")) {
    console = program.dir.filePath(QStringLiteral("console"));
    QVERIFY(mkfifo(QFile::encodeName(console).constData(), 0600) == 0);
    reader = open(QFile::encodeName(console).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
  }
  program.process.setStandardOutputFile(console);
  QVERIFY(program.start());
  if (reader >= 0) close(reader);

  for (int press = 1; press <= 2; ++press) {
    QFile::remove(program.output);
    program.press();
    QTRY_COMPARE(program.errorLines(), press);
    QVERIFY2(
        isErrorLines(program.errors(), QStringLiteral("cannot print the report: ") + reason, press),
        qPrintable(program.errors()));
    QTRY_COMPARE(readFile(program.output), expected.output);
  }
  QVERIFY(program.close());
}

// Standard output on a file system that fills up: the report that does not fit says so, and
// the next one, once there is room, is printed whole.
void RunFaultTest::aConsoleThatFillsUpWorksOnceThereIsRoom() {
  const QString small = qEnvironmentVariable("KORVEX_TEST_SMALL_FS");
  if (small.isEmpty()) QSKIP("needs a tiny file system: see with_small_fs.sh");
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  const QString console = small + QStringLiteral("/console.txt");
  program.process.setStandardOutputFile(console);
  QVERIFY(program.start());
  const QString filler = fillUp(small);

  program.press();
  QTRY_COMPARE(program.errorLines(), 1);
  QVERIFY2(isErrorLines(program.errors(),
                        QStringLiteral("cannot print the report: No space left on device"), 1),
           qPrintable(program.errors()));
  QVERIFY(QFile::remove(filler));
  QVERIFY(QFile::resize(console, 0));
  program.press();
  QTRY_COMPARE(readFile(console).toStdString(), fixtureReport());
  QVERIFY(program.close());
  QCOMPARE(program.errorLines(), 1);
  QVERIFY(QFile::remove(console));
}

// An input far larger than memory, or one that never ends: one line that says so, and the
// next press works.
enum class HugeInput { sparse, characterDevice, blockDevice, socket };

void RunFaultTest::anInputTooLargeOrEndlessEndsTheRun_data() {
  QTest::addColumn<HugeInput>("kind");
  QTest::addColumn<QString>("error");
  // 100 GiB of NUL bytes, one line that no memory holds.
  QTest::newRow("100 GiB") << HugeInput::sparse
                           << QStringLiteral("cannot convert file \"%1\": not enough memory");
  QTest::newRow("a character device")
      << HugeInput::characterDevice
      << QStringLiteral("cannot open file \"%1\": not a regular file (a character device)");
  QTest::newRow("a block device")
      << HugeInput::blockDevice
      << QStringLiteral("cannot open file \"%1\": not a regular file (a block device)");
  QTest::newRow("a socket") << HugeInput::socket
                            << QStringLiteral(
                                   "cannot open file \"%1\": not a regular file (a "
                                   "socket)");
}

void RunFaultTest::anInputTooLargeOrEndlessEndsTheRun() {
  QFETCH(HugeInput, kind);
  QFETCH(QString, error);
  Program program;
  const QByteArray inputName = QFile::encodeName(program.input);
  int socket = -1;
  switch (kind) {
    case HugeInput::sparse: {
      QFile input(program.input);
      QVERIFY(input.open(QIODevice::WriteOnly) && input.resize(qint64{100} << 30));
      break;
    }
    case HugeInput::characterDevice:
      QVERIFY(QFile::link(QStringLiteral("/dev/zero"), program.input));
      break;
    case HugeInput::blockDevice:
      // A node for the first loop device: refused before it is opened, so no disk need be there.
      if (mknod(inputName.constData(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
        QSKIP("making a device needs root");
      }
      break;
    case HugeInput::socket: {
      socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      QVERIFY(static_cast<std::size_t>(inputName.size()) < sizeof address.sun_path);
      std::strcpy(address.sun_path, inputName.constData());
      QVERIFY(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
      break;
    }
  }
  // An address space of 2 GiB: the same wherever the test runs, whatever the machine's memory.
  // The sanitizers reserve far more address space for themselves; under them, each
  // allocation is capped at 256 MiB instead (max_allocation_size_mb), which they take longer
  // to reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("TSAN_OPTIONS")}) {
    environment.insert(name,
                       environment.value(name) + QStringLiteral(":max_allocation_size_mb=256"));
  }
  program.process.setProcessEnvironment(environment);
  QVERIFY(program.start());
#else
  QVERIFY(program.start({QStringLiteral("prlimit"), QStringLiteral("--as=2147483648")}));
#endif
  program.press();
  QTRY_COMPARE_WITH_TIMEOUT(program.errorLines(), 1, 30'000);
  QCOMPARE(program.errors(), QStringLiteral("korvex: %1\n").arg(error.arg(program.input)));

  QVERIFY(QFile::remove(program.input));
  if (socket >= 0) close(socket);
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  program.press();
  QTRY_COMPARE(readFile(program.output), converted);
  QTRY_COMPARE(program.report(), fixtureReport());
  QVERIFY(program.close());
  QCOMPARE(program.errorLines(), 1);
}

// Where the system starts no more threads, each press ends with a line that says so.
void RunFaultTest::noThreadEndsTheRunWithALine() {
  if (geteuid() == 0) QSKIP("root starts threads past any limit: see as_nobody.sh");
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  // LeakSanitizer's check at exit needs a thread of its own.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(
      QStringLiteral("ASAN_OPTIONS"),
      environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  program.process.setProcessEnvironment(environment);
  // This user's processes and threads already number one or more.
  QVERIFY(program.start({QStringLiteral("prlimit"), QStringLiteral("--nproc=1")}));
  program.press();
  program.press();
  QTRY_COMPARE(program.errorLines(), 2);
  QVERIFY2(isErrorLines(program.errors(),
                        QStringLiteral("cannot read file \"%1\": cannot start a thread: Resource "
                                       "temporarily unavailable")
                            .arg(program.input),
                        2),
           qPrintable(program.errors()));
  QVERIFY(program.close());
  QVERIFY(!QFile::exists(program.output));
}

// Standard output or standard error closed at start: the next file the program opens must
// not take its place and get the table or an error line. The program works and ends.
void RunFaultTest::closedStandardStreamsTakeNoFileOfTheProgram_data() {
  QTest::addColumn<QString>("closing");
  QTest::newRow("standard output") << QStringLiteral(">&-");
  QTest::newRow("standard error") << QStringLiteral("2>&-");
}

void RunFaultTest::closedStandardStreamsTakeNoFileOfTheProgram() {
  QFETCH(QString, closing);
  Program program;
  QVERIFY(program.start({QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("exec \"$0\" \"$@\" ") + closing}));
  program.press();  // no input: an error line, for nobody
  // The stream is the null device, not whatever the program opened first (under X, the
  // display's connection).
  const int stream = closing.startsWith('2') ? 2 : 1;
  QTRY_COMPARE(QFile::symLinkTarget(
                   QStringLiteral("/proc/%1/fd/%2").arg(program.process.processId()).arg(stream)),
               QStringLiteral("/dev/null"));
  QVERIFY(writeFile(program.input, largeExport(2'000)));
  for (int press = 0; press < 2; ++press) {
    QFile::remove(program.output);
    program.press();
    QTRY_VERIFY(QFile::exists(program.output));
  }
  QVERIFY(program.close());
}

// A file size limit below the output's and the table's size: both writes fail with a line,
// the earlier output stays, and the program lives on.
void RunFaultTest::aFileSizeLimitFailsTheWriteNotTheProgram() {
  Program program;
  QVERIFY(writeFile(program.input, largeExport(2'000)));  // output 100 kB, table 400 kB
  QVERIFY(writeFile(program.output, "earlier output"));
  const QString console = program.dir.filePath(QStringLiteral("console.txt"));
  program.process.setStandardOutputFile(console);
  QVERIFY(program.start({QStringLiteral("prlimit"), QStringLiteral("--fsize=50000")}));
  program.press();
  QTRY_COMPARE(program.errorLines(), 2);
  const QString errors = program.errors();
  QVERIFY2(
      errors.contains(
          QStringLiteral("korvex: cannot write file \"%1\": File too large\n").arg(program.output)),
      qPrintable(errors));
  QVERIFY2(errors.contains(QStringLiteral("korvex: cannot print the report: File too large\n")),
           qPrintable(errors));
  QCOMPARE(readFile(program.output), QByteArray("earlier output"));
  QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files).size(), 3);  // no temporary file
  QVERIFY(program.close());
}

// The new output gets the old one's permissions exactly: its ACL where it had one, and none
// where it had none, although the new file took the default ACL of its folder; its mode too.
void RunFaultTest::theOutputKeepsItsPermissions_data() {
  QTest::addColumn<bool>("outputAcl");
  QTest::addColumn<bool>("folderAcl");
  QTest::newRow("an ACL on the output") << true << false;
  QTest::newRow("none on the output, a default ACL on its folder") << false << true;
}

void RunFaultTest::theOutputKeepsItsPermissions() {
  QFETCH(bool, outputAcl);
  QFETCH(bool, folderAcl);
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  const auto acl = [&](const QStringList& arguments, const QString& path) {
    QProcess tool;
    tool.start(arguments.front(), arguments.mid(1) << path);
    tool.waitForFinished();
    return tool.exitCode() == 0 ? std::optional(tool.readAllStandardOutput()) : std::nullopt;
  };
  const QStringList get{QStringLiteral("getfacl"), QStringLiteral("-c")};
  const QString entry = QStringLiteral("u:nobody:rw");
  if (folderAcl && !acl({QStringLiteral("setfacl"), QStringLiteral("-d"), QStringLiteral("-m"),
                         entry},
                        program.dir.path())) {
    QSKIP("no setfacl, or no ACLs on this file system");
  }
  QVERIFY(writeFile(program.output, "earlier output"));
  QVERIFY(acl({QStringLiteral("setfacl"), QStringLiteral("-b")}, program.output));
  QVERIFY(chmod(QFile::encodeName(program.output).constData(), 0640) == 0);
  if (outputAcl && !acl({QStringLiteral("setfacl"), QStringLiteral("-m"), entry}, program.output)) {
    QSKIP("no setfacl, or no ACLs on this file system");
  }
  const std::optional<QByteArray> before = acl(get, program.output);
  QVERIFY(before && before->contains("user:nobody:rw-") == outputAcl);
  struct stat status {};
  QVERIFY(stat(QFile::encodeName(program.output).constData(), &status) == 0);
  const mode_t mode = status.st_mode;

  QVERIFY(program.start());
  program.press();
  QTRY_COMPARE(readFile(program.output), converted);
  QCOMPARE(acl(get, program.output), before);
  QVERIFY(stat(QFile::encodeName(program.output).constData(), &status) == 0);
  QCOMPARE(status.st_mode, mode);
  QVERIFY(program.close());
}

// An export that another program is still writing is converted as one whole version or not
// at all: one open for writing when the press opens it is refused at once (a read lease is
// refused); one that grows while it is read (slowly, here) fails the read. Either way the
// earlier output stays, and the press after the writer is done converts the export whole.
void RunFaultTest::anInputThatIsBeingWrittenIsRefused_data() {
  QTest::addColumn<bool>("openForWriting");
  QTest::newRow("open for writing") << true;
  QTest::newRow("growing while it is read") << false;
}

void RunFaultTest::anInputThatIsBeingWrittenIsRefused() {
  QFETCH(bool, openForWriting);
  Program program;
  const QByteArray exported = largeExport(2'000);  // 130 kB: three reads of 64 kB
  QVERIFY(writeFile(program.input, exported));
  QVERIFY(writeFile(program.output, "earlier output"));
  program.process.setStandardOutputFile(QProcess::nullDevice());
  program.onSlowFileSystem(openForWriting ? 0 : 300'000);
  QVERIFY(program.start());
  QFile writer(program.input);
  QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
  if (!openForWriting) writer.close();
  program.press();
  if (!openForWriting) {
    QTRY_COMPARE(program.opens(), 1);
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(writer.write("Centrum\tAmsterdam\tNidrac\t\t\t4\t\n") > 0 && writer.flush());
  }
  QTRY_COMPARE_WITH_TIMEOUT(program.errorLines(), 1, 10'000);
  QCOMPARE(program.errors(),
           QStringLiteral("korvex: cannot %1 file \"%2\": %3\n")
               .arg(openForWriting ? QStringLiteral("open") : QStringLiteral("read"), program.input,
                    openForWriting ? QStringLiteral("another program is writing the file")
                                   : QStringLiteral("the file changed while it was read")));
  QCOMPARE(readFile(program.output), QByteArray("earlier output"));
  writer.close();
  program.press();
  QTRY_COMPARE_WITH_TIMEOUT(readFile(program.output), Expected(readFile(program.input)).output,
                            10'000);
  QVERIFY(program.close());
  QCOMPARE(program.errorLines(), 1);
}

// Another program holds a write lease on the input (a file server's oplock, a sync client):
// the open asks it to let go and waits, 2 s at the most. Let go of in time, the press goes on
// as usual; held, the press ends with the line, and the next press, the lease gone, works.
void RunFaultTest::anInputUnderAWriteLeaseIsWaitedFor_data() {
  QTest::addColumn<bool>("letGo");
  QTest::newRow("let go of in 300 ms") << true;
  QTest::newRow("held") << false;
}

void RunFaultTest::anInputUnderAWriteLeaseIsWaitedFor() {
  QFETCH(bool, letGo);
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  QVERIFY(program.start());
  // The holder is told of a break by SIGIO, which would end this test.
  const auto before = signal(SIGIO, SIG_IGN);
  int held = open(QFile::encodeName(program.input).constData(), O_RDONLY | O_CLOEXEC);
  QVERIFY(held >= 0);
  if (fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
    close(held);
    signal(SIGIO, before);
    QSKIP("no write lease on this file system");
  }
  const auto letGoOfIt = [&held] {
    if (held < 0) return;
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    held = -1;
  };
  program.press();
  if (letGo) {
    QTest::qWait(300);
    letGoOfIt();
    QTRY_COMPARE(program.report(), fixtureReport());
    QCOMPARE(program.errors(), QString());
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(program.errorLines(), 1, 10'000);
    letGoOfIt();
    QCOMPARE(program.errors(),
             QStringLiteral("korvex: cannot open file \"%1\": another program is writing the file\n")
                 .arg(program.input));
    QCOMPARE(program.report(), std::string());
    program.press();
    QTRY_COMPARE(program.report(), fixtureReport());
  }
  signal(SIGIO, before);
  QCOMPARE(readFile(program.output), converted);
  QVERIFY(program.close());
}

// A save by another user than the output's owner: root gives the new output the old owner and
// group (and so may keep a set-user-ID mode); anyone else cannot, and the output stays as it
// was, with a line, rather than change hands.
void RunFaultTest::theOutputKeepsItsOwner_data() {
  QTest::addColumn<mode_t>("mode");
  QTest::addColumn<bool>("byRoot");
  QTest::newRow("root over another user's private file") << mode_t{0600} << true;
  QTest::newRow("root over another user's set-user-ID file") << mode_t{06755} << true;
  QTest::newRow("a member over another member's file") << mode_t{0660} << false;
}

void RunFaultTest::theOutputKeepsItsOwner() {
  QFETCH(mode_t, mode);
  QFETCH(bool, byRoot);
  if (geteuid() != 0) QSKIP("needs root, to make files of other users");
  // Two users of one group, by number: the output's owner and, for a member, the saver.
  constexpr uid_t owner = 4001, member = 4002;
  constexpr gid_t group = 4000;
  const QStringList asMember{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(member),
                             QStringLiteral("--regid=%1").arg(member),
                             QStringLiteral("--groups=%1").arg(group), QStringLiteral("env"),
                             QStringLiteral("HOME=/tmp")};
  if (!byRoot && QProcess::execute(asMember.front(),
                                   asMember.mid(1) << QStringLiteral("test") << QStringLiteral("-x")
                                                   << QStringLiteral(KORVEX_TEST_WINDOW)) != 0) {
    QSKIP("no setpriv, or a build folder that another user cannot reach");
  }
  Program program;
  const QByteArray folder = QFile::encodeName(program.dir.path());
  const QByteArray output = QFile::encodeName(program.output);
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  QVERIFY(writeFile(program.output, "earlier output"));
  // A folder that the group may write in, as a shared one is.
  QVERIFY(chown(folder.constData(), 0, group) == 0 && chmod(folder.constData(), 02775) == 0);
  QVERIFY(chown(output.constData(), owner, group) == 0 && chmod(output.constData(), mode) == 0);

  QVERIFY(program.start(byRoot ? QStringList{} : asMember));
  program.press();
  if (byRoot) {
    QTRY_COMPARE(readFile(program.output), converted);
    QCOMPARE(program.errors(), QString());
  } else {
    QTRY_COMPARE(program.errorLines(), 1);
    QCOMPARE(program.errors(), QStringLiteral("korvex: cannot write file \"%1\": cannot keep its "
                                              "owner and group: Operation not permitted\n")
                                   .arg(program.output));
    QCOMPARE(readFile(program.output), QByteArray("earlier output"));
  }
  struct stat status {};
  QVERIFY(stat(output.constData(), &status) == 0);
  QCOMPARE(status.st_uid, owner);
  QCOMPARE(status.st_gid, group);
  QCOMPARE(status.st_mode & 07777, mode);
  QVERIFY(program.close());
  QCOMPARE(QDir(program.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// An interrupt (Ctrl+C, the terminal closed, logout) ends korvex as closing the window does,
// but what the console has not printed goes: the table under way stops, the table that waits
// is dropped, one line says so, and korvex ends by the signal. Standard output is a pipe that
// nobody reads until the interrupt: the first table blocks it, the second waits. The reader
// then reads at once, or only once korvex has ended (a less left open): a write blocked on
// the pipe holds up nothing.
void RunFaultTest::anInterruptDropsTheTablesThatWait_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("readLate");
  for (const auto& [name, signal] : {std::pair{"SIGINT", SIGINT}, std::pair{"SIGTERM", SIGTERM},
                                     std::pair{"SIGHUP", SIGHUP}}) {
    QTest::addRow("%s, read at once", name) << signal << false;
    QTest::addRow("%s, read once korvex has ended", name) << signal << true;
  }
}

void RunFaultTest::anInterruptDropsTheTablesThatWait() {
  QFETCH(int, signal);
  QFETCH(bool, readLate);
  const Expected large(largeExport(20'000));
  QVERIFY(large.report.size() > 3'000'000);  // far more than a pipe holds, widened to 1 MiB
  Program program;
  QVERIFY(writeFile(program.input, largeExport(20'000)));
  const int reader = program.consoleOnFifo();
  QVERIFY(reader >= 0);
  QVERIFY(program.start());
  program.press();
  QByteArray printed;
  const auto readOneByte = [&] {
    char byte = 0;
    if (read(reader, &byte, 1) == 1) printed += byte;
    return !printed.isEmpty();
  };
  QTRY_VERIFY(readOneByte());  // the first table is being printed
  QTRY_COMPARE(readFile(program.output), large.output);
  // A newer export, put in place as a download is: the first table reads the older one.
  const QString newer = program.dir.filePath(QStringLiteral("newer.tsv"));
  QVERIFY(writeFile(newer, fixture("export.tsv")));
  QCOMPARE(std::rename(QFile::encodeName(newer).constData(),
                       QFile::encodeName(program.input).constData()), 0);
  program.press();
  QTRY_COMPARE(readFile(program.output), converted);  // its table was handed over before

  const auto pid = static_cast<pid_t>(program.process.processId());
  QCOMPARE(kill(pid, signal), 0);
  QTRY_VERIFY(!isPending(pid, signal));
  if (readLate) QTRY_VERIFY_WITH_TIMEOUT(program.process.state() == QProcess::NotRunning, 10'000);
  QTRY_VERIFY_WITH_TIMEOUT(
      (drain(reader, printed), program.process.state() == QProcess::NotRunning), 20'000);
  close(reader);
  QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
  QCOMPARE(program.process.exitCode(), signal);
  // The signal is taken a moment before the console is told (under ThreadSanitizer, which
  // defers a handler, a longer one): where the pipe was drained within that moment, the first
  // table ended whole before the interrupt, and the second may have begun.
  const QByteArray both = large.report + QByteArray::fromStdString(fixtureReport());
  QVERIFY2(both.startsWith(printed), qPrintable(QStringLiteral("%1 bytes printed, of %2")
                                                    .arg(printed.size())
                                                    .arg(large.report.size())));
  if (printed.size() < large.report.size()) {
    QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 2 tables not printed\n"));
  } else if (printed.size() < both.size()) {
    QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 1 table not printed\n"));
  }
  QCOMPARE(temporaryFiles(program), QStringList());
}

// An interrupt while a read converts and saves lets the save finish, counts its table among
// those not printed, and korvex ends by the signal; a later one, over a second after the
// first (a second Ctrl+C typed), ends korvex at once, the earlier output whole. Each read of
// the input takes a while (a slow network folder).
void RunFaultTest::anInterruptFinishesTheSaveASecondEndsAtOnce_data() {
  QTest::addColumn<int>("interrupts");
  QTest::addColumn<int>("readMicros");
  QTest::newRow("one: the save finishes") << 1 << 300'000;
  QTest::newRow("two: ended at once") << 2 << 60'000'000;
}

void RunFaultTest::anInterruptFinishesTheSaveASecondEndsAtOnce() {
  QFETCH(int, interrupts);
  QFETCH(int, readMicros);
  Program program;
  QVERIFY(writeFile(program.output, "the earlier output\n"));
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  program.onSlowFileSystem(readMicros);
  QVERIFY(program.start());
  program.press();
  QTRY_VERIFY(program.reads() > 0);  // the read has opened the input and begun the save
  const auto pid = static_cast<pid_t>(program.process.processId());
  for (int i = 0; i < interrupts; ++i) {
    if (i > 0) QTest::qWait(1'200);  // a later interrupt, not one of the first's
    QCOMPARE(kill(pid, SIGINT), 0);
  }
  // Long before a read of the second row ends.
  QVERIFY(program.process.waitForFinished(30'000));
  QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
  QCOMPARE(program.process.exitCode(), SIGINT);
  QCOMPARE(readFile(program.output), interrupts == 1 ? converted : "the earlier output\n");
  // The saved export's table is counted among those not printed; a second interrupt ends
  // korvex before the export is converted.
  QCOMPARE(program.errors(), interrupts == 1
                                 ? QStringLiteral("korvex: interrupted: 1 table not printed\n")
                                 : QString());
  QCOMPARE(temporaryFiles(program), QStringList());
}

QTEST_GUILESS_MAIN(RunFaultTest)
#include "fault_test.moc"
