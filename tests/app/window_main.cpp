// The program's window with a test's paths: korvex_test_window INPUT OUTPUT PRESSES CLOSE_MS.
// Presses Run PRESSES times, closes the window after CLOSE_MS milliseconds and exits as the
// program does, so that a test can watch the whole process.

#include <iostream>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "app/my_home_page.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 5) {
    std::cerr << "usage: korvex_test_window INPUT OUTPUT PRESSES CLOSE_MS\n";
    return 2;
  }
  MyHomePage page(QStringLiteral("korvex"),
                  RunSetup{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                           &std::cout, &std::cerr});
  page.show();
  auto* run = page.findChild<QAbstractButton*>(QStringLiteral("runButton"));
  for (int i = 0; i < std::atoi(argv[3]); ++i) run->click();
  QTimer::singleShot(std::atoi(argv[4]), &page, &QWidget::close);
  return QApplication::exec();
}
