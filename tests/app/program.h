#pragma once
// The program's window in a process of its own, and what the tests of the whole program share.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/app/files.h"
#include "tests/app/run_harness.h"

/// The fixture with `rows` more data rows: a report of about 200 bytes and an output of about
/// 60 bytes per row.
inline QByteArray largeExport(int rows) {
  QByteArray text = fixture("export.tsv");
  for (int i = 0; i < rows; ++i) text += "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t\n";
  return text;
}

inline std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

/// What a press in this process prints and saves for `input`. Its harness is on the heap:
/// ThreadSanitizer does not see a frame of the main thread end, and took a pool thread's read
/// of a console made where an earlier frame had been for a race with that frame's writes (with
/// the harness on the stack, AddressSanitizer's detect_stack_use_after_return found no use of
/// a console that was gone).
struct Expected {
  QByteArray report;
  QByteArray output;

  explicit Expected(const QByteArray& input) {
    const auto runs = std::make_unique<RunHarness>();
    if (!writeFile(runs->input, input)) qFatal("cannot write the test input");
    runs->run();
    report = QByteArray::fromStdString(runs->out.report());
    output = readFile(runs->output);
  }
};

/// The program's window in a process of its own (korvex_test_window), pressed through its
/// standard input, printing as the program does.
struct Program {
  QTemporaryDir dir;
  QString input = dir.filePath(QStringLiteral("export.tsv"));
  QString output = dir.filePath(QStringLiteral("export-converted.tsv"));
  QProcess process;
  QByteArray errorText;
  QByteArray reportText;

  /// Starts the window, behind `wrapper` (such as prlimit and its options) when given.
  bool start(const QStringList& wrapper = {}) {
    QStringList arguments = wrapper;
    arguments << QStringLiteral(KORVEX_TEST_WINDOW) << input << output;
    process.start(arguments.takeFirst(), arguments);
    return process.waitForStarted(10'000);
  }
  void press(int times = 1) {
    process.write(QByteArray("press\n").repeated(times));
    process.waitForBytesWritten(1'000);
  }

  /// Puts standard output on a FIFO, `console`, that nobody reads yet; returns its reader,
  /// which does not block, or -1.
  QString console = dir.filePath(QStringLiteral("console"));
  int consoleOnFifo() {
    if (mkfifo(QFile::encodeName(console).constData(), 0600) != 0) return -1;
    process.setStandardOutputFile(console);
    return open(QFile::encodeName(console).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }

  /// Puts the input on a file system that stops answering while the file `hold` exists, and
  /// logs each open of the input (slow_file_system.cpp); each read of it takes `readMicros`.
  QString hold = dir.filePath(QStringLiteral("hold"));
  void onSlowFileSystem(int readMicros = 0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVEX_TEST_SLOW_FS));
    environment.insert(QStringLiteral("KORVEX_TEST_SLOW_PATH"), input);
    environment.insert(QStringLiteral("KORVEX_TEST_SLOW_HOLD"), hold);
    environment.insert(QStringLiteral("KORVEX_TEST_SLOW_LOG"), dir.filePath(QStringLiteral("opens")));
    if (readMicros > 0) {
      environment.insert(QStringLiteral("KORVEX_TEST_SLOW_READS"), QString::number(readMicros));
    }
    // The shim comes before AddressSanitizer's runtime, which would refuse to start.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    process.setProcessEnvironment(environment);
  }
  /// Returns how many times the program has opened the input, on a slow file system.
  int opens() const { return static_cast<int>(readFile(dir.filePath(QStringLiteral("opens"))).count('\n')); }
  /// Returns how many times the program has read the input, on a slow file system.
  int reads() const { return static_cast<int>(readFile(dir.filePath(QStringLiteral("opens"))).count('r')); }

  /// The program's own lines on standard error: Qt's warnings about the test's environment
  /// (such as a missing XDG_RUNTIME_DIR) are left out.
  QString errors() {
    errorText += process.readAllStandardError();
    QString lines;
    for (const QString& line : QString::fromUtf8(errorText).split('\n')) {
      if (line.startsWith(QStringLiteral("korvex: "))) lines += line + '\n';
    }
    return lines;
  }
  int errorLines() { return static_cast<int>(errors().count('\n')); }
  std::string report() {
    reportText += process.readAllStandardOutput();
    return reportText.toStdString();
  }
  /// Closes the window; returns whether the program then ended promptly, and well.
  bool close() {
    process.closeWriteChannel();
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }
};

/// Reads all that the FIFO reader `fd` holds now and appends it to `to`.
inline void drain(int fd, QByteArray& to) {
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) to.append(buffer, got);
}

/// Whether `signal` waits for process `pid` to take it.
inline bool isPending(qint64 pid, int signal) {
  const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
  const qsizetype at = status.indexOf("ShdPnd:");
  if (at < 0) return false;
  const qsizetype end = status.indexOf('\n', at);
  const unsigned long long mask = status.mid(at + 7, end - at - 7).trimmed().toULongLong(nullptr, 16);
  return (mask >> (signal - 1) & 1) != 0;
}

/// The files beside the output that a save left: its temporary files.
inline QStringList temporaryFiles(const Program& program) {
  return QDir(program.dir.path())
      .entryList({QFileInfo(program.output).fileName() + QStringLiteral(".*")},
                 QDir::Files | QDir::Hidden | QDir::System);
}
