#include "app/window/my_app.h"

#include <string_view>

#include <QDir>

#include "app/window/my_home_page.h"
#include "app/window/run.h"
#include "conversion/constants.h"

namespace {

#ifdef _WIN32
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

// The fixed paths are written as on Unix. On Windows they name the system drive's root
// ("C:\home\tivro\..."), however korvex was started: from the Start menu, by a double-click on
// korvex.exe on another drive, or from a terminal on a network share. Made absolute once here,
// so that every file call gets a path of the platform's own, not one that a layer below might
// take for a path of another system.
QString platformPath(std::string_view path) {
  const QString fixed = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  if constexpr (onWindows) {
    return QDir::cleanPath(qEnvironmentVariable("SystemDrive", QStringLiteral("C:")) + fixed);
  }
  return fixed;
}

}  // namespace

QString MyApp::title() { return QStringLiteral("KORVEX - patch QEL export covidscherm"); }

PressSetup MyApp::pressSetup() {
  return {platformPath(conversion::inputPath), platformPath(conversion::outputPath),
          &standardConsole()};
}

std::unique_ptr<MyHomePage> MyApp::build() const {
  return std::make_unique<MyHomePage>(title(), pressSetup());
}
