// The window and the runs its button starts, with temporary paths and captured output.

#include "app/window/my_home_page.h"

#include <memory>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/window/my_app.h"
#include "conversion/constants.h"
#include "tests/app/captured_console.h"
#include "tests/app/files.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>
#endif

namespace {

// Returns how many threads this process has.
int threadCount() {
#ifdef _WIN32
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread{};
  thread.dwSize = sizeof thread;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
    if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
#else
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
#endif
}

// A page whose runs read and write in a fresh directory and print into strings.
struct Harness {
  QTemporaryDir dir;
  CapturedConsole out;
  QString input = dir.filePath(QStringLiteral("export.tsv"));
  QString output = dir.filePath(QStringLiteral("export-converted.tsv"));
  MyHomePage page{QStringLiteral("title"), PressSetup{input, output, out.console()}};

  QAbstractButton* runButton() {
    return page.findChild<QAbstractButton*>(QStringLiteral("runButton"));
  }
  void press() { QTest::mouseClick(runButton(), Qt::LeftButton); }
};

}  // namespace

class MyHomePageTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheTitleAndTheRunButtonOnly();
  void theIconsAreDrawnForThePixelDensity();
  void theButtonIsNamedAndWorksFromTheKeyboard();
  void theProgramUsesTheFixedPaths();
  void aPressConvertsTheExportAndPrintsTheReport_data();
  void aPressConvertsTheExportAndPrintsTheReport();
  void twoQuickPressesGiveTwoIdenticalReports();
  void aFailedRunWritesNothingAndTheNextRunWorks_data();
  void aFailedRunWritesNothingAndTheNextRunWorks();
  void aFailedSaveStillPrintsTheReport_data();
  void aFailedSaveStillPrintsTheReport();
  void anEmptyResultWritesAnEmptyFileAndPrintsNoTable();
  void aReadWhosePressesAreGoneIsAbandoned();
};

void MyHomePageTest::showsTheTitleAndTheRunButtonOnly() {
  QCOMPARE(MyApp::title(), QStringLiteral("KORVEX - patch QEL export covidscherm"));
  Harness h;
  h.page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.page));
  QCOMPARE(h.page.windowTitle(), QStringLiteral("title"));

  const auto labels = h.page.findChildren<QLabel*>();
  QCOMPARE(labels.size(), 1);
  QCOMPARE(labels.front()->text(), QStringLiteral("title"));

  QAbstractButton* run = h.runButton();
  QVERIFY(run);
  QCOMPARE(run->toolTip(), QStringLiteral("Run"));
  QVERIFY(run->text().isEmpty());
  QVERIFY(!run->icon().isNull());
  QVERIFY(run->isVisible() && run->isEnabled());

  // The button keeps to the lower-right corner when the window is resized.
  for (const QSize size : {QSize(400, 300), QSize(900, 700)}) {
    h.page.resize(size);
    QTRY_COMPARE(h.page.width(), size.width());
    const QRect area = run->parentWidget()->rect();
    QCOMPARE(area.right() - run->geometry().right(), 16);
    QCOMPARE(area.bottom() - run->geometry().bottom(), 16);
  }
}

// The window carries the program's icon, and both icons are drawn for the display: at 200 %,
// a 24-pixel icon is drawn at 48 device pixels, as crisp as a 48-pixel one, not scaled up.
void MyHomePageTest::theIconsAreDrawnForThePixelDensity() {
  Harness h;
  for (const QIcon& icon : {h.page.windowIcon(), h.runButton()->icon()}) {
    QVERIFY(!icon.isNull());
    const QPixmap scaled = icon.pixmap(QSize(24, 24), 2.0);
    QCOMPARE(scaled.size(), QSize(48, 48));
    QCOMPARE(scaled.devicePixelRatio(), 2.0);
    QImage drawn = scaled.toImage();
    drawn.setDevicePixelRatio(1.0);
    QCOMPARE(drawn, icon.pixmap(QSize(48, 48), 1.0).toImage());
    QVERIFY(drawn != icon.pixmap(QSize(24, 24), 1.0).toImage().scaled(48, 48));
  }
}

// A screen reader announces the button as "Run"; Tab reaches it, shows a focus ring on it, and
// Space presses it.
void MyHomePageTest::theButtonIsNamedAndWorksFromTheKeyboard() {
  Harness h;
  QVERIFY(writeFile(h.input, fixture("export.tsv")));
  h.page.show();
  h.page.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&h.page));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(h.runButton());
  QVERIFY(accessible);
  QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Run"));

  h.runButton()->clearFocus();  // the window's activation gave it the focus
  QTRY_VERIFY(!h.runButton()->hasFocus());
  const QImage unfocused = h.page.grab().toImage();
  QTest::keyClick(&h.page, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), h.runButton());
  QTRY_VERIFY2(h.page.grab().toImage() != unfocused, "the focus shows on the button");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTRY_COMPARE(h.out.report(), fixtureReport());
}

// On Windows the fixed paths name the system drive ("C:/home/..."), wherever korvex was
// started, so that no layer below takes them for paths of another system.
void MyHomePageTest::theProgramUsesTheFixedPaths() {
  const auto page = MyApp().build();
  QCOMPARE(page->title(), MyApp::title());
#ifdef _WIN32
  const QString drive = qEnvironmentVariable("SystemDrive");
  QCOMPARE(drive.size(), 2);
#else
  const QString drive;
#endif
  QCOMPARE(page->presses().setup().inputPath,
           drive + QStringLiteral("/home/tivro/Downloads/QEL_2021-07-29_20-13-17.tsv"));
  QCOMPARE(page->presses().setup().outputPath,
           drive + QStringLiteral(
                       "/home/tivro/Downloads/QEL_2021-07-29_20-13-17-covid-scherm-converted.tsv"));
}

// The expected files are what the program saves and prints on Linux: the Windows build, which
// runs these tests under wine, must give the same bytes.
void MyHomePageTest::aPressConvertsTheExportAndPrintsTheReport_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("the example") << QByteArray("export");
  QTest::newRow("300 rows of accented, CJK and non-BMP cells") << QByteArray("wide-export");
}

void MyHomePageTest::aPressConvertsTheExportAndPrintsTheReport() {
  QFETCH(QByteArray, name);
  Harness h;
  QVERIFY(writeFile(h.input, fixture(name + ".tsv")));
  h.press();
  QTRY_COMPARE(h.out.report(),
               (QByteArray("\n") + fixture(name + "-report.txt") + '\n').toStdString());
  QTRY_COMPARE(readFile(h.output), fixture(name + "-converted.tsv"));
  QCOMPARE(h.out.errors(), std::string());
}

void MyHomePageTest::twoQuickPressesGiveTwoIdenticalReports() {
  Harness h;
  QVERIFY(writeFile(h.input, fixture("export.tsv")));
  h.press();
  h.press();
  QTRY_COMPARE(h.out.report(), fixtureReport() + fixtureReport());
  QTRY_COMPARE(readFile(h.output), converted);
  QTRY_COMPARE(QDir(h.dir.path()).entryList(QDir::Files).size(), 2);  // no temporary files left
  QCOMPARE(h.out.errors(), std::string());
}

void MyHomePageTest::aFailedRunWritesNothingAndTheNextRunWorks_data() {
  QTest::addColumn<QByteArray>("input");  // empty: no input file
  QTest::addColumn<QString>("error");
  QTest::newRow("missing input") << QByteArray() << QStringLiteral("cannot open file \"");
  QTest::newRow("invalid UTF-8") << QByteArray("ids\t\n\xC3(\t\n")
                                 << QStringLiteral("line 2: invalid UTF-8 at byte 1");
  QTest::newRow("short data row")
      << fixture("export.tsv").append("Kort\tkort\t\n")
      << QStringLiteral(
             "line 14: no field 4 for column \"qel_ce_kassaenentree_covidscherm_klantklant\"");
}

void MyHomePageTest::aFailedRunWritesNothingAndTheNextRunWorks() {
  QFETCH(QByteArray, input);
  QFETCH(QString, error);
  Harness h;
  if (!input.isEmpty()) QVERIFY(writeFile(h.input, input));
  h.press();
  QTRY_COMPARE(h.out.errorLines(), 1);
  QVERIFY2(QString::fromStdString(h.out.errors()).startsWith(QStringLiteral("korvex: ") + error),
           h.out.errors().c_str());
  QCOMPARE(h.out.report(), std::string());
  QVERIFY(!QFile::exists(h.output));
  QVERIFY(h.runButton()->isEnabled());

  QVERIFY(writeFile(h.input, fixture("export.tsv")));
  h.press();
  QTRY_COMPARE(h.out.report(), fixtureReport());
  QTRY_COMPARE(readFile(h.output), converted);
  QCOMPARE(h.out.errorLines(), 1);
}

void MyHomePageTest::aFailedSaveStillPrintsTheReport_data() {
  QTest::addColumn<bool>("directoryAtOutput");
  QTest::newRow("output directory missing") << false;
  QTest::newRow("a directory at the output path") << true;
}

void MyHomePageTest::aFailedSaveStillPrintsTheReport() {
  QFETCH(bool, directoryAtOutput);
  Harness h;
  QVERIFY(writeFile(h.input, fixture("export.tsv")));
  QString output = h.dir.filePath(QStringLiteral("missing/out.tsv"));
  if (directoryAtOutput) {
    output = h.output;
    QVERIFY(QDir(h.dir.path()).mkdir(QStringLiteral("export-converted.tsv")));
    QVERIFY(writeFile(output + QStringLiteral("/kept.txt"), "earlier"));
  }
  MyHomePage page(QStringLiteral("title"), PressSetup{h.input, output, h.out.console()});
  QTest::mouseClick(page.findChild<QAbstractButton*>(QStringLiteral("runButton")), Qt::LeftButton);

  QTRY_COMPARE(h.out.report(), fixtureReport());
  QTRY_COMPARE(h.out.errorLines(), 1);
  QVERIFY2(QString::fromStdString(h.out.errors())
               .startsWith(QStringLiteral("korvex: cannot write file \"%1\": ")
                               .arg(QDir::toNativeSeparators(output))),
           h.out.errors().c_str());
  if (directoryAtOutput) QCOMPARE(readFile(output + QStringLiteral("/kept.txt")), "earlier");
  QCOMPARE(QDir(h.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.tsv")});
}

void MyHomePageTest::anEmptyResultWritesAnEmptyFileAndPrintsNoTable() {
  Harness h;
  QVERIFY(writeFile(h.output, "earlier output"));
  QVERIFY(writeFile(h.input,
                    "ids\tqel_ce_kassaenentree_covidscherm_klantklant\t"
                    "qel_ce_kassaenentree_covidscherm_medewerker\t"
                    "qel_ce_kassaenentree_covidscherm_typescherm\t\n"));
  h.press();
  QTRY_COMPARE(h.out.errors(), std::string("korvex: rows: Must not be empty\n"));
  QTRY_VERIFY(QFile::exists(h.output) && readFile(h.output).isEmpty());
  QCOMPARE(h.out.report(), std::string());
}

// A read whose presses are gone before it has opened the input ends on its own thread and
// tells nobody; one that had opened it by then finishes its save and still answers its press,
// once the presses are gone. The export is large, so that the presses are gone before the read
// has converted it: the output is whole and its table printed, or neither is there.
void MyHomePageTest::aReadWhosePressesAreGoneIsAbandoned() {
  QByteArray text = fixture("export.tsv");
  for (int i = 0; i < 300'000; ++i) text += "Centrum\tAmsterdam\tKoopmans (hangend)\t\t\t4\t\n";
  QByteArray whole;
  std::string table;
  {
    Harness expected;
    QVERIFY(writeFile(expected.input, text));
    expected.press();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(expected.output), 30'000);
    expected.out.console()->finish();
    whole = readFile(expected.output);
    table = expected.out.report();
  }
  Harness h;
  QVERIFY(writeFile(h.input, text));
  const int threads = threadCount();
  auto presses = std::make_unique<Presses>(h.page.presses().setup());
  presses->press();
  presses.reset();  // waits for a read that has opened the input, and its answer
  h.out.console()->finish();
  QTRY_COMPARE(threadCount(), threads);  // the read's thread has ended, and the console's
  if (QFile::exists(h.output)) {
    QCOMPARE(readFile(h.output), whole);
    QCOMPARE(h.out.report(), table);
  } else {
    QCOMPARE(h.out.report(), std::string());
  }
}

QTEST_MAIN(MyHomePageTest)
#include "my_home_page_test.moc"
