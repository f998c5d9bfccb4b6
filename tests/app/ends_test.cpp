// How the whole program ends, whatever ends it: the window's close, interrupts that come
// together or apart, a terminal that goes away, a caller that ignores a signal, the display's
// loss, a fatal Qt message, a file system that does not answer. Every save under way is
// finished and every press answered (or counted) before the process ends; each test runs the
// program in a process of its own.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "tests/app/files.h"
#include "tests/app/program.h"

namespace {

// A child process started by hand, for what QProcess cannot give it: a terminal of its own.
struct Child {
  pid_t pid = -1;
  int status = 0;

  // Waits up to `ms` for the child to end; returns whether it has.
  bool waitFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      QTest::qWait(10);
    }
    return false;
  }
  ~Child() {
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

// Reads what the terminal's master side `fd` holds now into `to`.
void drainTerminal(int fd, QByteArray& to) {
  pollfd ready{fd, POLLIN, 0};
  char buffer[65536];
  while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    to.append(buffer, got);
  }
}

// Starts an interactive shell on a new pseudo-terminal, as a terminal emulator does, and in it
// `program`'s window as a job in the foreground, with the program's environment. Returns the
// terminal's master side, which the test holds as the emulator does, or -1; `pid` is then the
// window's process.
int startOnTerminal(Program& program, Child& shell, pid_t& pid) {
  std::vector<QByteArray> variables;
  for (const QString& variable : program.process.processEnvironment().toStringList()) {
    variables.push_back(variable.toLocal8Bit());
  }
  std::vector<char*> envp;
  for (QByteArray& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int master = -1;
  shell.pid = forkpty(&master, nullptr, nullptr, nullptr);  // a session, the terminal its own
  if (shell.pid < 0) return -1;
  if (shell.pid == 0) {
    char* argv[] = {const_cast<char*>("/bin/bash"), const_cast<char*>("--norc"),
                    const_cast<char*>("--noprofile"), const_cast<char*>("-i"), nullptr};
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  // The job's number, told on the terminal, then the job brought to the foreground.
  const QByteArray command = "'" KORVEX_TEST_WINDOW "' '" + QFile::encodeName(program.input) +
                             "' '" + QFile::encodeName(program.output) +
                             "' & echo \"job=$!=\"; fg\n";
  if (write(master, command.constData(), static_cast<std::size_t>(command.size())) !=
      command.size()) {
    return -1;
  }
  QByteArray shown;
  QElapsedTimer timer;
  timer.start();
  const QRegularExpression job(QStringLiteral("job=(\\d+)="));
  while (timer.elapsed() < 10'000) {
    drainTerminal(master, shown);
    if (const auto found = job.match(QString::fromLatin1(shown)); found.hasMatch()) {
      pid = static_cast<pid_t>(found.captured(1).toInt());
      return master;
    }
    QTest::qWait(10);
  }
  return -1;
}

// Readies `program` for a save that takes a while, over an earlier output: each read of the
// input takes 0.3 s, as on a slow network folder.
bool aSlowSave(Program& program) {
  program.onSlowFileSystem(300'000);
  return writeFile(program.output, "the earlier output\n") &&
         writeFile(program.input, fixture("export.tsv"));
}

}  // namespace

class EndsTest : public QObject {
  Q_OBJECT

 private slots:
  void signalsThatComeTogetherAreOneInterrupt_data();
  void signalsThatComeTogetherAreOneInterrupt();
  void aTerminalThatGoesAwayLetsTheSaveFinish();
  void aSignalTheCallerIgnoresStaysIgnored_data();
  void aSignalTheCallerIgnoresStaysIgnored();
  void thePressesThatWaitAreAnsweredOrCounted_data();
  void thePressesThatWaitAreAnsweredOrCounted();
  void aPressAndTheCloseAtOnceIsAnswered();
  void theDisplaysLossLetsTheSaveFinish();
  void aFatalMessageLetsTheSaveFinish();
  void aFileSystemThatDoesNotAnswerHoldsUpTheCloseTenSeconds();
  void anInterruptIsHeardWhateverStandardOutputIs_data();
  void anInterruptIsHeardWhateverStandardOutputIs();
  void onOneStreamALineStartsALineOfItsOwn_data();
  void onOneStreamALineStartsALineOfItsOwn();
};

// A terminal's close sends SIGHUP twice and SIGCONT; a logout SIGTERM then SIGHUP. Sent while
// a slow save runs, they are one interrupt: the save finishes, the line is written, korvex
// ends by the first signal.
void EndsTest::signalsThatComeTogetherAreOneInterrupt_data() {
  QTest::addColumn<QList<int>>("sent");
  QTest::newRow("a terminal's close") << QList{SIGHUP, SIGHUP, SIGCONT};
  QTest::newRow("a logout") << QList{SIGTERM, SIGHUP};
  QTest::newRow("Ctrl+C twice at once") << QList{SIGINT, SIGINT};
}

void EndsTest::signalsThatComeTogetherAreOneInterrupt() {
  QFETCH(QList<int>, sent);
  Program program;
  QVERIFY(aSlowSave(program));
  QVERIFY(program.start());
  program.press();
  QTRY_VERIFY(program.reads() > 0);  // the save is under way
  const auto pid = static_cast<pid_t>(program.process.processId());
  for (const int signal : sent) {
    QCOMPARE(kill(pid, signal), 0);
    usleep(200);
  }
  QVERIFY(program.process.waitForFinished(30'000));
  QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
  QCOMPARE(program.process.exitCode(), sent.front());
  QCOMPARE(readFile(program.output), converted);
  QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 1 table not printed\n"));
  QCOMPARE(temporaryFiles(program), QStringList());
}

// The terminal itself goes (its window closed) while a press saves: the kernel hangs it up,
// which sends SIGHUP (and SIGCONT) to the shell and to korvex, the foreground job, and the
// shell, ending, sends SIGHUP to its jobs again.
void EndsTest::aTerminalThatGoesAwayLetsTheSaveFinish() {
  Program program;
  QVERIFY(aSlowSave(program));
  Child shell;
  pid_t pid = -1;
  const int terminal = startOnTerminal(program, shell, pid);
  QVERIFY(terminal >= 0);
  QTest::qWait(500);  // the job is in the foreground
  QCOMPARE(write(terminal, "press\n", 6), ssize_t{6});
  QTRY_VERIFY(program.reads() > 0);  // the save is under way
  close(terminal);  // the terminal goes
  QVERIFY(shell.waitFor(10'000));
  QTRY_VERIFY_WITH_TIMEOUT(kill(pid, 0) != 0, 30'000);  // korvex has ended
  QCOMPARE(readFile(program.output), converted);
  QCOMPARE(temporaryFiles(program), QStringList());
}

// `nohup korvex`, or `korvex &` in a script: the caller ignores SIGHUP or SIGINT, and so does
// korvex. Its presses are answered, and its window's close ends it as usual.
void EndsTest::aSignalTheCallerIgnoresStaysIgnored_data() {
  QTest::addColumn<int>("signal");
  QTest::newRow("nohup: SIGHUP") << SIGHUP;
  QTest::newRow("a job of a script: SIGINT") << SIGINT;
}

void EndsTest::aSignalTheCallerIgnoresStaysIgnored() {
  QFETCH(int, signal);
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  program.process.setChildProcessModifier([signal] { ::signal(signal, SIG_IGN); });
  QVERIFY(program.start());
  const auto pid = static_cast<pid_t>(program.process.processId());
  QTest::qWait(300);  // the window has started
  QCOMPARE(kill(pid, signal), 0);
  program.press();
  QTRY_COMPARE(program.report(), fixtureReport());
  QVERIFY(program.process.state() == QProcess::Running);
  QVERIFY(program.close());
  QCOMPARE(program.errors(), QString());
}

// Four presses while the file system holds the first read in its open, then the window's close
// or an interrupt: the close answers all four (one read for the three that waited); the
// interrupt counts their tables: the read under way saves, the next is not begun.
void EndsTest::thePressesThatWaitAreAnsweredOrCounted_data() {
  QTest::addColumn<bool>("interrupt");
  QTest::newRow("the window's close") << false;
  QTest::newRow("Ctrl+C") << true;
}

void EndsTest::thePressesThatWaitAreAnsweredOrCounted() {
  QFETCH(bool, interrupt);
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  QVERIFY(writeFile(program.hold, {}));
  program.onSlowFileSystem();
  QVERIFY(program.start());
  program.press();
  QTRY_COMPARE(program.opens(), 1);
  program.press(3);
  QTest::qWait(200);  // the window has taken them
  if (interrupt) {
    QCOMPARE(kill(static_cast<pid_t>(program.process.processId()), SIGINT), 0);
  } else {
    program.process.closeWriteChannel();
  }
  QTest::qWait(200);
  QVERIFY(QFile::remove(program.hold));
  QVERIFY(program.process.waitForFinished(10'000));
  QCOMPARE(readFile(program.output), converted);
  if (interrupt) {
    QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.process.exitCode(), SIGINT);
    QCOMPARE(program.report(), std::string());
    QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 4 tables not printed\n"));
  } else {
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(program.report(), repeated(fixtureReport(), 4));
    QCOMPARE(program.errors(), QString());
    QCOMPARE(program.opens(), 2);
  }
}

// The press and the close in one go: the press is read, saved and printed before korvex ends.
void EndsTest::aPressAndTheCloseAtOnceIsAnswered() {
  for (int i = 0; i < 10; ++i) {
    Program program;
    QVERIFY(writeFile(program.input, fixture("export.tsv")));
    QVERIFY(program.start());
    program.press();
    QVERIFY(program.close());
    QCOMPARE(program.report(), fixtureReport());
    QCOMPARE(readFile(program.output), converted);
  }
}

// The display's server ends while a press saves (an X session that goes, a lost remote
// display): Qt ends the program with exit(1), which first lets the save finish and its table
// print.
void EndsTest::theDisplaysLossLetsTheSaveFinish() {
#ifdef __SANITIZE_THREAD__
  QSKIP("Qt's xcb platform starts a D-Bus thread whose races inside Qt ThreadSanitizer reports");
#endif
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (server.isEmpty()) QSKIP("no Xvfb");
  const int number = 100 + static_cast<int>(getpid() % 800);
  QProcess display;
  display.start(server, {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
  QVERIFY(display.waitForStarted());
  QTRY_VERIFY(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)));

  Program program;
  QVERIFY(aSlowSave(program));
  QProcessEnvironment environment = program.process.processEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
  program.process.setProcessEnvironment(environment);
  QVERIFY(program.start());
  QTest::qWait(500);  // the window is shown
  program.press();
  QTRY_VERIFY(program.reads() > 0);  // the save is under way
  display.kill();
  QVERIFY(display.waitForFinished());
  QVERIFY(program.process.waitForFinished(30'000));
  QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.process.exitCode(), 1);
  QCOMPARE(readFile(program.output), converted);
  QCOMPARE(program.report(), fixtureReport());
  QCOMPARE(temporaryFiles(program), QStringList());
}

// A fatal Qt message while a press saves: Qt aborts the program, once the save has finished.
void EndsTest::aFatalMessageLetsTheSaveFinish() {
  Program program;
  QVERIFY(aSlowSave(program));
  QVERIFY(program.start());
  program.press();
  QTRY_VERIFY(program.reads() > 0);
  program.process.write("fatal\n");
  QVERIFY(program.process.waitForFinished(30'000));
  QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
  QCOMPARE(readFile(program.output), converted);
  QCOMPARE(program.report(), fixtureReport());
  QCOMPARE(temporaryFiles(program), QStringList());
}

// A close while the file system holds a read in its open, and does not answer: korvex waits
// ten seconds, then ends with a line that names the file and status 1.
void EndsTest::aFileSystemThatDoesNotAnswerHoldsUpTheCloseTenSeconds() {
  Program program;
  QVERIFY(writeFile(program.input, fixture("export.tsv")));
  QVERIFY(writeFile(program.hold, {}));
  program.onSlowFileSystem();
  QVERIFY(program.start());
  program.press();
  QTRY_COMPARE(program.opens(), 1);
  QElapsedTimer closing;
  closing.start();
  program.process.closeWriteChannel();
  QVERIFY(program.process.waitForFinished(30'000));
  QVERIFY(closing.elapsed() >= 9'500);
  QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.process.exitCode(), 1);
  QVERIFY(isLineFor(program.errors(), QStringLiteral("cannot open"), program.input));
  QVERIFY(program.errors().endsWith(
      QStringLiteral(": the file system did not answer within 10 s\n")));
  QVERIFY(!QFile::exists(program.output));
  QFile::remove(program.hold);
}

// Standard output a socket or a terminal's master side, which korvex writes as it is (nothing
// is opened anew: a master opened again would be a new terminal). The reader reads the start of
// the table, then stops; one interrupt then ends korvex with its line, the write that blocks
// cut short.
void EndsTest::anInterruptIsHeardWhateverStandardOutputIs_data() {
  QTest::addColumn<bool>("socket");
  QTest::newRow("a socket") << true;
  QTest::newRow("a terminal's master side") << false;
}

void EndsTest::anInterruptIsHeardWhateverStandardOutputIs() {
  QFETCH(bool, socket);
  const Expected large(largeExport(5'000));
  int written = -1;  // korvex's end
  int reader = -1;   // the test's
  if (socket) {
    int ends[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    written = ends[1];
    reader = ends[0];
  } else {
    written = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(written >= 0 && grantpt(written) == 0 && unlockpt(written) == 0);
    reader = open(ptsname(written), O_RDWR | O_NOCTTY);
    QVERIFY(reader >= 0);
    termios raw{};
    QCOMPARE(tcgetattr(reader, &raw), 0);
    cfmakeraw(&raw);
    QCOMPARE(tcsetattr(reader, TCSANOW, &raw), 0);
  }
  Program program;
  QVERIFY(writeFile(program.input, largeExport(5'000)));
  program.process.setChildProcessModifier([written] { dup2(written, STDOUT_FILENO); });
  QVERIFY(program.start());
  program.press();
  QByteArray printed(1'000, '\0');
  qsizetype got = 0;
  while (got < printed.size()) {
    pollfd ready{reader, POLLIN, 0};
    QVERIFY(poll(&ready, 1, 10'000) == 1);  // else the table went elsewhere
    const ssize_t n =
        read(reader, printed.data() + got, static_cast<std::size_t>(printed.size() - got));
    QVERIFY(n > 0);
    got += n;
  }
  QVERIFY(large.report.startsWith(printed));  // the table goes to this reader
  QTRY_COMPARE(readFile(program.output), large.output);
  QTest::qWait(200);  // the table's write blocks
  const auto pid = static_cast<pid_t>(program.process.processId());
  QCOMPARE(kill(pid, SIGINT), 0);
  QVERIFY(program.process.waitForFinished(10'000));
  QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
  QCOMPARE(program.process.exitCode(), SIGINT);
  QCOMPARE(program.errors(), QStringLiteral("korvex: interrupted: 1 table not printed\n"));
  close(written);
  close(reader);
}

// Standard output and error one stream (a terminal, `2>&1 | less`) read steadily but slowly:
// a table cut short, by an interrupt or by a changed export, ends its row before the line
// that says why, and the interrupt's line waits for the reader to take it.
void EndsTest::onOneStreamALineStartsALineOfItsOwn_data() {
  QTest::addColumn<bool>("interrupt");
  QTest::newRow("Ctrl+C") << true;
  QTest::newRow("the export changed while its table prints") << false;
}

void EndsTest::onOneStreamALineStartsALineOfItsOwn() {
  QFETCH(bool, interrupt);
  // 12 MB, whose table (40 MB) goes far past what the threads of a press read ahead.
  const QByteArray input = largeExport(200'000);
  const Expected large(input);
  Program program;
  QVERIFY(writeFile(program.input, input));
  const int reader = program.consoleOnFifo();
  QVERIFY(reader >= 0);
  program.process.setStandardErrorFile(program.console);
  QVERIFY(program.start());
  program.press();
  QByteArray printed;
  char buffer[65'536];
  bool told = false;
  QElapsedTimer timer;
  timer.start();
  while (program.process.state() != QProcess::NotRunning && timer.elapsed() < 60'000) {
    const ssize_t got = read(reader, buffer, sizeof buffer);
    if (got > 0) printed.append(buffer, got);
    if (!told && printed.size() > 1'000'000) {
      told = true;
      if (interrupt) {
        QCOMPARE(kill(static_cast<pid_t>(program.process.processId()), SIGINT), 0);
      } else {
        // A cell of a row far below, widened in place at the same size.
        QFile file(program.input);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(input.size() - 200));
        QVERIFY(file.write(QByteArray(40, 'x')) == 40);
        file.close();
        program.process.closeWriteChannel();
      }
    }
    QTest::qWait(5);
  }
  drain(reader, printed);
  close(reader);
  QVERIFY(told);
  // Qt's warnings about the test's environment come first.
  printed.remove(0, printed.indexOf(large.report.left(40)));
  const QByteArray line = interrupt ? "korvex: interrupted: 1 table not printed\n" : changedLine;
  QVERIFY2(printed.endsWith(line), printed.right(300).replace('\n', "|").constData());
  const QByteArray table = printed.chopped(line.size());
  QVERIFY(table.endsWith('\n'));  // the line is a line of its own
  QVERIFY2(large.report.startsWith(table) || large.report.startsWith(table.chopped(1)),
           table.left(300).constData());
  QVERIFY(table.size() < large.report.size());
}

QTEST_GUILESS_MAIN(EndsTest)
#include "ends_test.moc"
