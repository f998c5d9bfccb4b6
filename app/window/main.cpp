// The program's entry: one window, one button, one job.

#include <utility>

#include <QApplication>

#include "app/window/my_app.h"
#include "app/window/my_home_page.h"
#include "app/window/run.h"

int main(int argc, char* argv[]) {
  prepareProgram();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationDisplayName(MyApp::title());
  const MyApp app;
  auto page = app.build();
  page->show();
  // The page is moved in so that it is destroyed during the call, once its presses are answered
  // and while the QApplication that widgets need still exists.
  return runUntilClosed(std::move(page));
}
