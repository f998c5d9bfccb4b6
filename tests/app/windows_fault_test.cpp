// Faults of Windows's own, tried on the run under wine: another program holding the output or
// the input open, a read-only output file, a drive that does not exist. Each failure leaves one
// line naming the path as Windows users write it, the earlier output as it was, and a program
// whose next press works.

#include <windows.h>

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/press/presses.h"
#include "tests/app/captured_console.h"
#include "tests/app/files.h"
#include "tests/app/run_harness.h"

namespace {

const std::string report = fixtureReport();

// Opens `path` as another program would, sharing nothing with anyone unless `share` says,
// until destroyed.
class HeldFile {
 public:
  HeldFile(const QString& path, DWORD access, DWORD share = 0)
      : m_handle(
            CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                        access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { release(); }
  bool held() const { return m_handle != INVALID_HANDLE_VALUE; }
  void release() {
    if (held()) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_handle;
};

bool isLineFor(const std::string& errors, const char* what, const QString& path) {
  return isLineFor(QString::fromStdString(errors), QLatin1String(what), path);
}

}  // namespace

class WindowsFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void anOutputHeldOpenKeepsTheEarlierOutput();
  void anOutputHeldForAMomentIsReplacedOnceLetGo();
  void aHiddenOutputStaysHidden();
  void anInputHeldOpenForWritingEndsTheRun();
  void anInputThatACopyIsWritingIsRefused();
  void aReadOnlyOutputKeepsTheEarlierOutput();
  void aDriveThatDoesNotExistEndsTheRun();
  void theConsoleIsLeftAsItWasAndTitled_data();
  void theConsoleIsLeftAsItWasAndTitled();
};

// A spreadsheet keeps the converted export open: the save waits for it a while, then fails with
// a line that says so; the table is still printed, and the press after it is closed saves.
void WindowsFaultTest::anOutputHeldOpenKeepsTheEarlierOutput() {
  RunHarness h;
  QVERIFY(writeFile(h.output, "earlier output"));
  HeldFile held(h.output, GENERIC_READ);
  QVERIFY(held.held());
  h.run();
  QCOMPARE(QString::fromStdString(h.out.errors()),
           QStringLiteral("korvex: cannot write file \"%1\": another program has the file open\n")
               .arg(QDir::toNativeSeparators(h.output)));
  QCOMPARE(h.out.report(), report);
  held.release();
  QCOMPARE(readFile(h.output), QByteArray("earlier output"));
  QCOMPARE(QDir(h.dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file

  h.run();
  QCOMPARE(readFile(h.output), converted);
  QCOMPARE(h.out.errorLines(), 1);
}

// A scanner or an indexer holds the output for a moment, sharing nothing: the save waits for it
// and then replaces the output, with no line.
void WindowsFaultTest::anOutputHeldForAMomentIsReplacedOnceLetGo() {
  RunHarness h;
  QVERIFY(writeFile(h.output, "earlier output"));
  HeldFile held(h.output, GENERIC_READ);
  QVERIFY(held.held());
  // Let go once the save has surely tried to replace the output, and failed: a while after its
  // temporary file appeared, which a fixture's save renames within milliseconds.
  std::thread scanner([&] {
    const QDir folder(h.dir.path());
    const QStringList temporary{QFileInfo(h.output).fileName() + QStringLiteral(".korvex-*")};
    for (int waited = 0; waited < 10'000; waited += 10) {
      if (!folder.entryList(temporary, QDir::Files | QDir::Hidden | QDir::System).isEmpty()) break;
      Sleep(10);
    }
    Sleep(500);
    held.release();
  });
  h.run();
  scanner.join();
  QCOMPARE(h.out.errors(), std::string());
  QCOMPARE(readFile(h.output), converted);
  QCOMPARE(QDir(h.dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file
}

// A hidden and system output stays so when a press replaces it, as the system's own replace
// keeps it.
void WindowsFaultTest::aHiddenOutputStaysHidden() {
  RunHarness h;
  QVERIFY(writeFile(h.output, "earlier output"));
  const std::wstring output = QDir::toNativeSeparators(h.output).toStdWString();
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  QVERIFY(SetFileAttributesW(output.c_str(), kept));
  h.run();
  QCOMPARE(h.out.errors(), std::string());
  QCOMPARE(readFile(h.output), converted);
  QCOMPARE(GetFileAttributesW(output.c_str()) & kept, kept);
}

void WindowsFaultTest::anInputHeldOpenForWritingEndsTheRun() {
  RunHarness h;
  HeldFile held(h.input, GENERIC_WRITE);
  QVERIFY(held.held());
  h.run();
  QVERIFY2(isLineFor(h.out.errors(), "cannot open", h.input), h.out.errors().c_str());
  QVERIFY(!QFile::exists(h.output));
  held.release();
  h.run();
  QCOMPARE(readFile(h.output), converted);
  QCOMPARE(h.out.report(), report);
}

// A copy or a download still writing the export shares it for reading: korvex, which does not
// share it for writing, is refused, and says why; the press after the copy is done converts it.
void WindowsFaultTest::anInputThatACopyIsWritingIsRefused() {
  RunHarness h;
  HeldFile copy(h.input, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  QVERIFY(copy.held());
  h.run();
  QCOMPARE(QString::fromStdString(h.out.errors()),
           QStringLiteral("korvex: cannot open file \"%1\": another program is writing the file\n")
               .arg(QDir::toNativeSeparators(h.input)));
  QVERIFY(!QFile::exists(h.output));
  copy.release();
  h.run();
  QCOMPARE(readFile(h.output), converted);
}

void WindowsFaultTest::aReadOnlyOutputKeepsTheEarlierOutput() {
  RunHarness h;
  QVERIFY(writeFile(h.output, "earlier output"));
  QVERIFY(QFile::setPermissions(h.output, QFile::ReadOwner | QFile::ReadUser));
  h.run();
  QVERIFY2(isLineFor(h.out.errors(), "cannot write", h.output), h.out.errors().c_str());
  QCOMPARE(h.out.report(), report);
  QCOMPARE(readFile(h.output), QByteArray("earlier output"));
  QCOMPARE(QDir(h.dir.path()).entryList(QDir::Files).size(), 2);
  QVERIFY(QFile::setPermissions(h.output, QFile::ReadOwner | QFile::WriteOwner));
}

void WindowsFaultTest::aDriveThatDoesNotExistEndsTheRun() {
  RunHarness h;
  // The last letter that no drive of this machine uses.
  const DWORD drives = GetLogicalDrives();
  char letter = 'Z';
  while (letter > 'C' && (drives & (1u << (letter - 'A')))) --letter;
  QVERIFY(letter > 'C');
  const QString missing = QStringLiteral("%1:/korvex/export.tsv").arg(QLatin1Char(letter));

  h.input = missing;
  h.run();
  QVERIFY2(isLineFor(h.out.errors(), "cannot open", missing), h.out.errors().c_str());

  RunHarness saving;
  saving.output = missing;
  saving.run();
  QVERIFY2(isLineFor(saving.out.errors(), "cannot write", missing), saving.out.errors().c_str());
  QCOMPARE(saving.out.report(), report);
}

// korvex writes to a console in UTF-16 and leaves its code page alone, which it shares with the
// shell (a Command Prompt), also when korvex is killed. A console of korvex's own is titled
// "korvex", and Qt's own warnings stay out of it unless asked for. console_probe checks each
// in a console of its own.
void WindowsFaultTest::theConsoleIsLeftAsItWasAndTitled_data() {
  QTest::addColumn<QString>("check");
  QTest::addColumn<QString>("forceStderr");  // QT_FORCE_STDERR_LOGGING, or empty
  QTest::addColumn<bool>("warningOnStderr");
  QTest::newRow("the text shown, the code page kept") << QString() << QString() << false;
  QTest::newRow("titled korvex") << QStringLiteral("title") << QString() << false;
  QTest::newRow("Qt's warnings to the debugger") << QStringLiteral("warn") << QString() << false;
  QTest::newRow("Qt's warnings on request") << QStringLiteral("warn") << QStringLiteral("1") << true;
}

void WindowsFaultTest::theConsoleIsLeftAsItWasAndTitled() {
  QFETCH(QString, check);
  QFETCH(QString, forceStderr);
  QFETCH(bool, warningOnStderr);
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_FORCE_STDERR_LOGGING"));
  if (!forceStderr.isEmpty()) {
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), forceStderr);
  }
  probe.setProcessEnvironment(environment);
  probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/" KORVEX_CONSOLE_PROBE),
              check.isEmpty() ? QStringList() : QStringList{check});
  QVERIFY(probe.waitForFinished(30'000));
  QVERIFY2(probe.exitCode() != 2, "no console to be had");
  QCOMPARE(probe.exitCode(), 0);
  QCOMPARE(probe.readAllStandardError().contains("a warning of Qt's"), warningOnStderr);
}

QTEST_GUILESS_MAIN(WindowsFaultTest)
#include "windows_fault_test.moc"
