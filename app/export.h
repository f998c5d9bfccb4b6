#pragma once
// A converted export: what a press has done, and what its table needs.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include <QString>

#include "app/failure.h"
#include "app/input.h"
#include "base/rows.h"
#include "report/table.h"

/// A converted export, saved or not, as the console needs it for its table: the input, still
/// open, whose rows are converted again as the table is written, and the table measured over
/// them. It holds no row, so a table that waits holds a descriptor and a few numbers, whatever
/// the export's size.
class Export {
 public:
  /// The first pass of a press: reads the input at `inputPath` a chunk at a time, converts each
  /// line as it comes, writes the kept rows to a temporary file that replaces the output at
  /// `outputPath` once all is converted, and measures the table. Calls `opened` once the input
  /// is open, before the save starts, and `converted` with the export once the conversion has
  /// ended, before the temporary file is synced and put in place: the table need not wait for
  /// the disk. A save that fails does not stop the conversion (the table is still printed):
  /// the export's saveFailure() tells it. Throws for a failure to open, read or convert the
  /// input, setting `step` to the step that failed; the output is then as it was.
  static void convert(const QString& inputPath, const QString& outputPath, Step& step,
                      const std::function<void()>& opened,
                      const std::function<void(std::shared_ptr<const Export>)>& converted);

  /// Returns the number of rows kept.
  std::size_t rows() const { return m_table.rows(); }

  /// The second pass: converts the input again and writes its table to `out`, as
  /// report::Table::Writer does. Throws a Reason when the input cannot be read or has changed.
  void writeTable(const base::TextSink& out) const;

  /// Returns the line of the save's failure, or nothing where the output was saved; waits
  /// until the save has ended.
  std::string saveFailure() const { return m_saved.get(); }

  Export(std::unique_ptr<InputFile> input, report::Table table,
         std::shared_future<std::string> saved)
      : m_input(std::move(input)), m_table(std::move(table)), m_saved(std::move(saved)) {}

 private:
  std::unique_ptr<InputFile> m_input;  // read by the read's thread, then by the console's
  report::Table m_table;
  std::shared_future<std::string> m_saved;
};
