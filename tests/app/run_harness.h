#pragma once
// Presses on a fresh directory, for the app's tests.

#include <string>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "app/press/presses.h"
#include "tests/app/captured_console.h"
#include "tests/app/files.h"

/// Presses with the example export in a fresh directory, an output beside it (or elsewhere), and
/// the report and error lines caught in strings.
struct RunHarness {
  QTemporaryDir dir;
  QString input = dir.filePath(QStringLiteral("export.tsv"));
  QString output = dir.filePath(QStringLiteral("export-converted.tsv"));
  CapturedConsole out;

  RunHarness() {
    if (!writeFile(input, fixture("export.tsv"))) qFatal("cannot write the test input");
  }

  /// Presses `count` times at once and waits until every press is answered, saves included.
  void run(int count = 1) {
    {
      Presses presses(PressSetup{input, output, out.console()});
      for (int i = 0; i < count; ++i) presses.press();
      QTRY_VERIFY_WITH_TIMEOUT(presses.idle(), 60'000);  // large exports under the sanitizers
    }  // the saves are finished
    out.console()->finish();
  }

  std::string error() const { return out.errors(); }

  /// Returns the names of the files in `path`, hidden ones too.
  QStringList files(const QString& path) const {
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};
