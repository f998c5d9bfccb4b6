// The program's window with a test's paths, pressed through standard input:
// korvex_test_window INPUT OUTPUT. Each line on standard input presses Run, but a line
// "fatal", which ends the program with a fatal Qt message; the end of standard input closes
// the window. It prints and exits as the program does, so that a test can watch the whole
// process.

#include <unistd.h>

#include <iostream>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QSocketNotifier>

#include "app/window/my_home_page.h"
#include "app/window/run.h"

int main(int argc, char* argv[]) {
  prepareProgram();
  QApplication application(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: korvex_test_window INPUT OUTPUT\n";
    return 2;
  }
  auto page = std::make_unique<MyHomePage>(
      QStringLiteral("korvex"), PressSetup{QString::fromLocal8Bit(argv[1]),
                                           QString::fromLocal8Bit(argv[2]), &standardConsole()});
  page->show();
  MyHomePage* window = page.get();
  auto* run = page->findChild<QAbstractButton*>(QStringLiteral("runButton"));

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray line;
  QObject::connect(&input, &QSocketNotifier::activated, page.get(), [&] {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      input.setEnabled(false);
      window->close();
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (line == "fatal") qFatal("korvex_test_window: a fatal message, as asked");
      run->click();
      line.clear();
    }
  });
  return runUntilClosed(std::move(page));
}
