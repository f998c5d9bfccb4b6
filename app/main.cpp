// The program's entry: one window, one button, one job.

#include <QApplication>

#include "app/console.h"
#include "app/my_app.h"
#include "app/my_home_page.h"

#ifdef _WIN32
#include <mutex>

#ifndef NOMINMAX  // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Ctrl+C and Ctrl+Break in korvex's console, the console's close, logoff and shutdown end
// korvex as the window's close does: the event loop is asked to quit, and main finishes the
// save under way. Windows would otherwise end the process at once, cutting a save short.
std::mutex running;
QCoreApplication* application = nullptr;  // under `running`; null once the event loop is done
HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when main is done

BOOL WINAPI endAsTheWindowCloses(DWORD signal) {
  {
    const std::lock_guard lock(running);
    if (application != nullptr) {
      QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    }
  }
  if (signal == CTRL_C_EVENT || signal == CTRL_BREAK_EVENT) return TRUE;  // main ends korvex
  // After a close, logoff or shutdown Windows ends the process when this returns, and gives
  // it 5 s at the most: main has that long to finish.
  WaitForSingleObject(finished, 4'500);
  return TRUE;
}

}  // namespace
#endif

int main(int argc, char* argv[]) {
  prepareStandardStreams();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvex"));
  QApplication::setApplicationDisplayName(MyApp::title());
#ifdef _WIN32
  {
    const std::lock_guard lock(running);
    ::application = &application;
  }
  SetConsoleCtrlHandler(endAsTheWindowCloses, TRUE);
#endif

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
#ifdef _WIN32
  {
    const std::lock_guard lock(running);
    ::application = nullptr;
  }
  SetEvent(finished);
#endif
  return status;
}
