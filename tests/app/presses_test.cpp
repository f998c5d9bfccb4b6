// How the whole program answers presses: one read at a time, each press answered once and in
// press order, memory that holds the buffers of a read and of a table whatever the presses,
// the console and the saves do, and a window that no file system holds up. Each test runs the program in a process of
// its own.

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "tests/app/files.h"
#include "tests/app/program.h"
#include "tests/reference/reference.h"

namespace {

// Returns the number of the system call that thread `tid` of process `pid` is in, as
// /proc/<pid>/task/<tid>/syscall tells, or -1.
long systemCallOf(qint64 pid, qint64 tid) {
  const QByteArray call =
      readFile(QStringLiteral("/proc/%1/task/%2/syscall").arg(pid).arg(tid)).split(' ').front();
  bool number = false;
  const long value = call.toLong(&number);
  return number ? value : -1;
}

// Returns how many processors this process, and so the program it starts, may run on.
qint64 threadsGiven() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Returns the peak resident memory of process `pid` in bytes (VmHWM).
qint64 peakMemory(qint64 pid) {
  for (const QByteArray& line : readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
  }
  return -1;
}

// Puts the file `from` at `path` by a new link renamed over it: `from` stays. (A rename onto
// a link of the same file does nothing, so the new link is removed after.)
bool putAt(const QString& from, const QString& path) {
  const QByteArray next = QFile::encodeName(path + QStringLiteral(".next"));
  const bool put = link(QFile::encodeName(from).constData(), next.constData()) == 0 &&
                   std::rename(next.constData(), QFile::encodeName(path).constData()) == 0;
  unlink(next.constData());
  return put;
}

}  // namespace

class PressesTest : public QObject {
  Q_OBJECT

 private slots:
  void aBlockedConsoleHoldsUpNoPress_data();
  void aBlockedConsoleHoldsUpNoPress();
  void everyPressIsAnsweredOnceInPressOrder_data();
  void everyPressIsAnsweredOnceInPressOrder();
  void aPressDuringAReadIsAnsweredByTheNextRead();
  void aFileSystemThatStopsAnsweringHoldsUpOnlyTheRead();
  void aFifoAtTheInputIsNeverRead();
  void memoryHoldsAFewExportsWhateverThePresses_data();
  void memoryHoldsAFewExportsWhateverThePresses();
  void memoryDoesNotGrowWithTheExport();
  void aLargeTableIsTheReferenceTable();
};

// Standard output on a pipe that nobody reads yet: later presses still convert and save at
// once, and the reports come whole and in order once the reader reads, also where the caller
// left the pipe non-blocking.
void PressesTest::aBlockedConsoleHoldsUpNoPress_data() {
  QTest::addColumn<bool>("nonBlocking");
  QTest::newRow("blocking") << false;
  QTest::newRow("left non-blocking by the caller") << true;
}

void PressesTest::aBlockedConsoleHoldsUpNoPress() {
  QFETCH(bool, nonBlocking);
  const Expected expected(largeExport(20'000));
  const QByteArray& report = expected.report;
  QVERIFY(report.size() > 3'000'000);  // far more than a pipe holds, widened to 1 MiB
  Program program;
  QVERIFY(writeFile(program.input, largeExport(20'000)));

  const int reader = program.consoleOnFifo();
  QVERIFY(reader >= 0);
  if (nonBlocking) {
    program.process.setChildProcessModifier(
        [] { fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK); });
  }
  QVERIFY(program.start());

  program.press();
  QTRY_VERIFY(QFile::exists(program.output));
  QVERIFY(QFile::remove(program.output));
  program.press(3);  // answered while the first report waits for the reader
  QTRY_VERIFY(QFile::exists(program.output));

  QByteArray printed;
  QTRY_VERIFY_WITH_TIMEOUT((drain(reader, printed), printed.size() >= 4 * report.size()), 10'000);
  QVERIFY(printed == report.repeated(4));
  // The tables that waited held the input open, and no more once printed: no export stays.
  const QString input = QFileInfo(program.input).canonicalFilePath();
  const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(program.process.processId()));
  const auto holdsInput = [&] {
    const QStringList names = descriptors.entryList(QDir::Files | QDir::System);
    return std::ranges::any_of(names, [&](const QString& name) {
      return QFile::symLinkTarget(descriptors.filePath(name)) == input;
    });
  };
  QTRY_VERIFY(!holdsInput());
  close(reader);
  QVERIFY(program.close());
  QCOMPARE(program.errors(), QString());
}

// Standard output and error on one stream that nobody reads until every press is made
// (`korvex 2>&1 | less`): each press gets its own answer, a table or one line, in the order
// of the presses, whatever the presses before and after it got. Presses are made one by one,
// each once the one before has opened the input (the log of a slow file system that answers
// at once), or all at once.
void PressesTest::everyPressIsAnsweredOnceInPressOrder_data() {
  // T: a table, E: an export of no rows, F: no input; S: a table whose save fails (a
  // directory at the output, for every press of the row)
  QTest::addColumn<QString>("presses");
  QTest::addColumn<bool>("atOnce");
  QTest::newRow("twenty failing presses at once") << QStringLiteral("F").repeated(20) << true;
  QTest::newRow("twenty presses at once whose saves fail")
      << QStringLiteral("S").repeated(20) << true;
  QTest::newRow("saves failing, tables waiting, an export of no rows")
      << QStringLiteral("SSE") << false;
  QTest::newRow("tables waiting, then an export of no rows") << QStringLiteral("TTE") << false;
  QTest::newRow("tables waiting, a failure among them") << QStringLiteral("TTFT") << false;
}

void PressesTest::everyPressIsAnsweredOnceInPressOrder() {
  QFETCH(QString, presses);
  QFETCH(bool, atOnce);
  // 300 kB: more than the stream holds, one block of the table's, read whole before a byte of
  // it is written.
  const QByteArray table = Expected(largeExport(2'000)).report;
  Program program;
  const QString good = program.dir.filePath(QStringLiteral("good.tsv"));
  const QString empty = program.dir.filePath(QStringLiteral("empty.tsv"));
  QVERIFY(writeFile(good, largeExport(2'000)) && writeFile(empty, noRows));
  // The one stream is a socket (some 200 kB of buffer), which korvex does not widen as it does
  // a pipe.
  int ends[2];
  QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const int reader = ends[0];
  QCOMPARE(fcntl(reader, F_SETFL, O_NONBLOCK), 0);
  program.process.setChildProcessModifier([stream = ends[1]] {
    dup2(stream, STDOUT_FILENO);
    dup2(stream, STDERR_FILENO);
  });
  program.onSlowFileSystem();
  // Each press whose save fails: its table, then the save's line, as this process words it.
  QByteArray saveLine;
  if (presses.contains('S')) {
    RunHarness runs;
    QVERIFY(QDir().mkdir(runs.output) && QDir().mkdir(program.output));
    runs.run();
    saveLine = QByteArray::fromStdString(runs.error())
                   .replace(runs.output.toUtf8(), program.output.toUtf8());
    QVERIFY(saveLine.startsWith("korvex: cannot write file"));
  }
  QVERIFY(program.start());

  // A table that waits reads the input again at its turn, once the reader reads: the first
  // table is read by then, every other one finds what the last press left, and is printed
  // only where that is the same export.
  const bool endsGood = presses.back() == 'T' || presses.back() == 'S';
  QByteArray expected;
  for (int i = 0; i < presses.size(); ++i) {
    QFile::remove(program.input);
    switch (presses[i].toLatin1()) {
      case 'T':
      case 'S':
        QVERIFY(putAt(good, program.input));
        expected += (i == 0 || endsGood ? table : changedLine) + saveLine;
        break;
      case 'E':
        QVERIFY(putAt(empty, program.input));
        expected += "korvex: rows: Must not be empty\n" + saveLine;
        break;
      default:
        expected += QStringLiteral("korvex: cannot open file \"%1\": No such file or directory\n")
                        .arg(program.input)
                        .toUtf8();
    }
    if (!atOnce) {
      program.press();
      QTRY_COMPARE(program.opens(), i + 1);
    }
  }
  if (atOnce) program.press(static_cast<int>(presses.size()));

  QByteArray printed;
  // Qt's warnings about the test's environment may come first.
  QTRY_VERIFY2_WITH_TIMEOUT((drain(reader, printed), printed.endsWith(expected)),
                            qPrintable(QStringLiteral("%1 bytes of %2; the last: %3")
                                           .arg(printed.size())
                                           .arg(expected.size())
                                           .arg(QString::fromUtf8(printed.right(300)))),
                            10'000);
  QCOMPARE(printed.count("korvex: "), expected.count("korvex: "));
  close(reader);
  close(ends[1]);
  QVERIFY(program.close());
}

// A press while a read is under way waits for the next read, which reads what the path then
// holds: a newer export renamed over the input while the older one is read is saved last and
// printed second. The older one's table, read again, is no more: one line says so.
void PressesTest::aPressDuringAReadIsAnsweredByTheNextRead() {
  const QByteArray older = largeExport(2'000);
  Program program;
  QVERIFY(writeFile(program.input, older));
  QVERIFY(writeFile(program.hold, {}));
  program.onSlowFileSystem();
  QVERIFY(program.start());
  program.press();
  QTRY_COMPARE(program.opens(), 1);  // the older export is open, and its read held

  const QString newer = program.dir.filePath(QStringLiteral("newer.tsv"));
  QVERIFY(writeFile(newer, fixture("export.tsv")) && putAt(newer, program.input));
  program.press();
  QVERIFY(QFile::remove(program.hold));
  // The older export's table, read again at its turn, finds the newer one.
  QTRY_COMPARE(program.report(), fixtureReport());
  QCOMPARE(program.errors(), QString::fromLatin1(changedLine));
  QCOMPARE(readFile(program.output), converted);
  QCOMPARE(program.opens(), 2);
  QVERIFY(program.close());
  QCOMPARE(program.errors(), QString::fromLatin1(changedLine));
}

// The input on a file system whose server stops answering (as NFS or sshfs do): the read
// waits for it, the window does not. The presses made meanwhile are answered once the server
// answers again.
void PressesTest::aFileSystemThatStopsAnsweringHoldsUpOnlyTheRead() {
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  QVERIFY(writeFile(program.hold, {}));
  program.onSlowFileSystem();
  QVERIFY(program.start());
  const qint64 pid = program.process.processId();
  program.press();
  QTRY_COMPARE(program.opens(), 1);
  program.press();
  // The window's thread waits for events (in poll), not for the file system.
  QTRY_VERIFY(QList<long>({SYS_poll, SYS_ppoll}).contains(systemCallOf(pid, pid)));

  QVERIFY(QFile::remove(program.hold));
  QTRY_COMPARE(program.report(), repeated(fixtureReport(), 2));
  QCOMPARE(program.opens(), 2);  // one read for the press that waited
  QVERIFY(program.close());
  QCOMPARE(program.errors(), QString());
}

// A FIFO at the input is refused when it is opened, without waiting for a writer: no read
// ever waits on it, so a writer finds no reader, and a file put in its place works.
void PressesTest::aFifoAtTheInputIsNeverRead() {
  Program program;
  const QByteArray inputName = QFile::encodeName(program.input);
  QVERIFY(mkfifo(inputName.constData(), 0600) == 0);
  const QString fifo = program.dir.filePath(QStringLiteral("fifo"));
  const QString file = program.dir.filePath(QStringLiteral("file.tsv"));
  QVERIFY(putAt(program.input, fifo) && writeFile(file, fixture("export.tsv")));
  QVERIFY(program.start());
  const QString line =
      QStringLiteral("cannot open file \"%1\": not a regular file (a FIFO)").arg(program.input);

  program.press();
  QTRY_COMPARE(program.errorLines(), 1);
  QVERIFY(putAt(file, program.input));
  program.press();
  QTRY_COMPARE(program.report(), fixtureReport());
  QVERIFY(putAt(fifo, program.input));
  program.press();
  QTRY_COMPARE(program.errorLines(), 2);
  QVERIFY2(isErrorLines(program.errors(), line, 2), qPrintable(program.errors()));

  errno = 0;
  QCOMPARE(open(inputName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
  QCOMPARE(errno, ENXIO);  // no reader
  QVERIFY(program.close());
}

// Whatever the presses, the console and the saves do, memory holds the buffers of the one
// read and of the one table printed, and what the newest read left for its table (a few
// numbers per column and per chunk), never an export and not one thing per press. The
// console is blocked by the first press's table all along; the presses come one by one, each once the
// one before has opened the input, or, where two exports are renamed in turn over the input,
// as fast as the renames, while each read takes half a second.
enum class Pressing { goodExports, failingSaves, failingConversions, switchedExports };

void PressesTest::memoryHoldsAFewExportsWhateverThePresses_data() {
  QTest::addColumn<Pressing>("pressing");
  QTest::newRow("good exports") << Pressing::goodExports;
  QTest::newRow("failing saves") << Pressing::failingSaves;
  QTest::newRow("failing conversions") << Pressing::failingConversions;
  QTest::newRow("two exports switched under rapid presses") << Pressing::switchedExports;
}

void PressesTest::memoryHoldsAFewExportsWhateverThePresses() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  QSKIP("the sanitizers keep memory of their own: the plain build measures this");
#endif
  QFETCH(Pressing, pressing);
  const QByteArray exported = largeExport(200'000);  // 9 MB
  Program program;
  const QString first = program.dir.filePath(QStringLiteral("first.tsv"));
  const QString second = program.dir.filePath(QStringLiteral("second.tsv"));
  const QByteArray other =
      pressing == Pressing::failingConversions ? exported + "\xFF" : largeExport(199'000);
  QVERIFY(writeFile(first, exported) && writeFile(second, other));
  QVERIFY(putAt(first, program.input));
  if (pressing == Pressing::failingSaves) QVERIFY(QDir().mkdir(program.output));
  const int reader = program.consoleOnFifo();
  QVERIFY(reader >= 0);
  program.onSlowFileSystem(pressing == Pressing::switchedExports ? 3'000 : 0);
  QVERIFY(program.start());
  const qint64 pid = program.process.processId();
  // Started once the window's thread waits for events (in poll).
  QTRY_VERIFY(QList<long>({SYS_poll, SYS_ppoll}).contains(systemCallOf(pid, pid)));
  const qint64 atStart = peakMemory(pid);

  const int presses = 16;
  program.press();
  QTRY_COMPARE(program.opens(), 1);
  QVERIFY(putAt(second, program.input));
  for (int press = 2; press <= presses; ++press) {
    if (pressing == Pressing::switchedExports) {
      QVERIFY(putAt(press % 2 == 0 ? second : first, program.input));
      program.press();
      QTest::qWait(20);  // time for the window to take the press before the next rename
    } else {
      program.press();
      QTRY_COMPARE_WITH_TIMEOUT(program.opens(), press, 30'000);
    }
  }
  if (pressing == Pressing::switchedExports) {
    // The output ends as the conversion of what the last press found.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(program.output), Expected(other).output, 30'000);
  }
  const qint64 grown = peakMemory(program.process.processId()) - atStart;
  qInfo("the peak grew by %lld MB for %d presses of a %lld MB export", grown >> 20, presses,
        static_cast<qint64>(exported.size()) >> 20);
  // The buffers of a read and of a table, a few for each thread the press may use (15 cores:
  // 23 MB): one export more, held whole, would pass the bound.
  const qint64 bound = (qint64{8} << 20) + (qint64{3} << 19) * threadsGiven();
  QVERIFY2(grown < bound, qPrintable(QStringLiteral("grew by %1 MB, more than %2 MB")
                                         .arg(grown >> 20)
                                         .arg(bound >> 20)));

  close(reader);  // the tables still waiting fail at once: Broken pipe
  QVERIFY(program.close());
}

// A press holds a chunk of its input at a time for each thread, never the input: the whole
// program's peak memory for one press of an export four times larger is the same, give or
// take a few MiB. (Both keep every thread busy: a smaller one, of fewer chunks than threads,
// needs fewer buffers.)
void PressesTest::memoryDoesNotGrowWithTheExport() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  QSKIP("the sanitizers keep memory of their own: the plain build measures this");
#endif
  qint64 peaks[2] = {};
  for (const int times : {1, 4}) {
    const QByteArray exported = largeExport(800'000 * times);  // 36 MB, 144 MB
    Program program;
    QVERIFY(writeFile(program.input, exported));
    program.process.setStandardOutputFile(QProcess::nullDevice());
    const QString peak = program.dir.filePath(QStringLiteral("peak"));
    QVERIFY(program.start({QStringLiteral("/usr/bin/time"), QStringLiteral("-f"),
                           QStringLiteral("%M"), QStringLiteral("-o"), peak}));
    program.press();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(program.output).size() > exported.size() / 2, 30'000);
    QVERIFY(program.close());  // after the table is printed
    QCOMPARE(program.errors(), QString());
    peaks[times == 4] = readFile(peak).trimmed().toLongLong() << 10;
  }
  qInfo("peak memory of one press: %lld MiB, and %lld MiB for an export 4 times larger",
        peaks[0] >> 20, peaks[1] >> 20);
  QVERIFY(peaks[0] > 0);
  QVERIFY2(peaks[1] - peaks[0] < qint64{4} << 20, "the peak grew with the export");
}

// A large export is converted in chunks and its table written in blocks on every thread the
// program may use, each block converted again from a mark where its first row begins (marks
// thinned out past 262,144 rows): among dropped and short rows and rows of many widths, on 1,
// 2 or every processor, the table and the output are the reference's.
void PressesTest::aLargeTableIsTheReferenceTable() {
  QByteArray text = fixture("export.tsv");
  for (int i = 0; i < 700'000; ++i) {
    switch (i % 5) {
      case 0:
        text += "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t" + QByteArray::number(i) + "\t\n";
        break;
      case 1:
        text += "short\t\n";
        break;
      case 2:
        text += "Noord\tUtrecht\tNidrac\tfilled\t\t7\t\n";
        break;
      case 3:
        text += "Zuid\tDelft\tPan Ostem\t\t\t" + QByteArray(i % 97, 'w') + "\t\n";
        break;
      default:
        text += '\n';
    }
  }
  const std::string input = text.toStdString();  // the reference's rows view it
  const reference::Rows rows = reference::convert(input);
  QCOMPARE(rows.size(), std::size_t{280'000} + 9);  // and the fixture's 9 rows
  const std::string table = '\n' + reference::formatTable(rows) + '\n';
  const std::string saved = reference::serialize(rows);
  // The whole program on one processor, on two, and on all it may use: its pool has a thread
  // for each.
  for (const QString& cpus : {QStringLiteral("0"), QStringLiteral("0,1"), QString()}) {
    if (cpus == QStringLiteral("0,1") && threadsGiven() < 2) continue;
    Program program;
    QVERIFY(writeFile(program.input, text));
    QStringList wrapper;
    if (!cpus.isEmpty()) wrapper << QStringLiteral("taskset") << QStringLiteral("-c") << cpus;
    QVERIFY(program.start(wrapper));
    program.press();
    QTRY_VERIFY_WITH_TIMEOUT(program.report().size() >= table.size(), 60'000);
    QVERIFY(program.close());
    QVERIFY2(program.report() == table, qPrintable(cpus));
    QVERIFY(readFile(program.output).toStdString() == saved);
    QCOMPARE(program.errors(), QString());
  }
}

QTEST_GUILESS_MAIN(PressesTest)
#include "presses_test.moc"
