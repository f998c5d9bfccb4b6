// The program's entry: one window, one button, one job.

#include <QApplication>

#include "app/console.h"
#include "app/my_app.h"
#include "app/my_home_page.h"

int main(int argc, char* argv[]) {
  prepareStandardStreams();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationDisplayName(MyApp::title());

  const MyApp app;
  auto page = app.build();
  page->show();
  const int status = QApplication::exec();
  // The order at exit: the window goes first, and with it its presses: a read under way is
  // abandoned (its thread may wait on a file system that stopped answering, so nobody waits
  // for it), and the save under way and the one waiting are finished, not cut short. Then the
  // console prints every table and line that waits, which a reader that never reads makes
  // wait, as it would any program that writes to a pipe.
  page.reset();
  standardConsole().finish();
  return status;
}
