// The program's entry: one window, one button, one job.

#include <QApplication>

#include "app/console.h"
#include "app/my_app.h"
#include "app/my_home_page.h"
#include "app/run.h"

int main(int argc, char* argv[]) {
  prepareStandardStreams();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationDisplayName(MyApp::title());

  const MyApp app;
  const auto page = app.build();
  page->show();
  const int status = QApplication::exec();
  finishRuns();  // a save or report under way is finished, not cut short
  return status;
}
