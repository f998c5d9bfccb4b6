#pragma once
// Runs as one press makes them, on a fresh directory, for the app's tests.

#include <algorithm>
#include <string>

#include <QDir>
#include <QFutureSynchronizer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "app/runs.h"
#include "tests/app/captured_console.h"
#include "tests/app/files.h"

/// Runs with the example export in a fresh directory, an output beside it (or elsewhere), and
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
    Runs runs(RunSetup{input, output, out.console()});
    QFutureSynchronizer<void> presses;
    for (int i = 0; i < count; ++i) presses.addFuture(runs.press());
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(presses.futures(), &QFuture<void>::isFinished),
                             10'000);
  }

  std::string error() const { return out.errors(); }

  /// Returns the names of the files in `path`, hidden ones too.
  QStringList files(const QString& path) const {
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};
