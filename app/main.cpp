// The program's entry: one window, one button, one job.

#include <QApplication>

#include "app/my_app.h"
#include "app/my_home_page.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int main(int argc, char* argv[]) {
#ifdef _WIN32
  // The report holds accented and non-BMP text: the console must read it as UTF-8.
  SetConsoleOutputCP(CP_UTF8);
#endif
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationDisplayName(MyApp::title());

  const MyApp app;
  const auto page = app.build();
  page->show();
  return QApplication::exec();
}
