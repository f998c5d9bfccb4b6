#pragma once
// One conversion run: the export it read, the rows it kept, and the presses it answers.

#include <memory>
#include <optional>
#include <vector>

#include <QFuture>
#include <QPromise>
#include <QString>

#include "app/input_text.h"
#include "conversion/convert.h"

class Console;

/// Where runs read and write, and where they print.
struct RunSetup {
  QString inputPath;
  QString outputPath;
  Console* console;  ///< prints the reports and the errors; outlives every run
};

/// Returns the program's setup: the fixed paths, in the form the platform uses, and the
/// standard console.
RunSetup defaultRunSetup();

/// One run: made by a press, it reads the input (Runs, app/runs.h), converts it here, and hands
/// itself to the save and to the console, which each hold it while they work on it. A run
/// answers one press or several made while an earlier read of the same file was under way;
/// each press's future finishes when the run ends, that is when nothing holds it any more:
/// after its save and its report, after the error that ended it, or when it is dropped.
class Run {
 public:
  explicit Run(const RunSetup& setup) : m_setup(setup) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run();

  /// Makes this run answer one more press; returns the future of that press.
  QFuture<void> addPress();

  /// Makes this run answer the presses of `other`, which no longer answers any.
  void takePresses(Run& other);

  /// Returns the number of presses this run answers: the number of tables it prints.
  int presses() const { return static_cast<int>(m_presses.size()); }

  const RunSetup& setup() const { return m_setup; }

  /// Converts `input`, which the run keeps. Throws the conversion's errors.
  void convert(InputText input);

  /// Returns what convert() made: the rows it kept.
  const conversion::Conversion& conversion() const { return *m_conversion; }

 private:
  const RunSetup m_setup;
  std::vector<QPromise<void>> m_presses;
  InputText m_input;
  std::optional<conversion::Conversion> m_conversion;  // views of m_input: declared after it
};

/// Hands a converted run to the program's one save thread and to its console, side by side.
void saveAndReport(const std::shared_ptr<const Run>& run);

/// Waits until the saves and the reports that runs have started are done, before the program
/// exits.
void finishRuns();
