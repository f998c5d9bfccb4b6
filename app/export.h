#pragma once
// A converted export: what a press has done, and what its table needs.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "app/failure.h"
#include "app/input.h"
#include "base/rows.h"
#include "conversion/convert.h"
#include "report/table.h"

/// A converted export, saved or not, as the console needs it for its table: the input, still
/// open, whose rows are converted again as the table is written, the table measured over them
/// and marks of where some rows begin. It holds no row, so a table that waits holds a
/// descriptor and a few numbers, whatever the export's size.
class Export {
 public:
  /// The first pass of a press: reads the input at `inputPath` a chunk at a time, converts each
  /// line as it comes, writes the kept rows to a temporary file that replaces the output at
  /// `outputPath` once all is converted, and measures the table. Calls `opened` once the input
  /// is open, before the save starts, and ends there, with nothing, where it returns false (a
  /// read abandoned meanwhile); calls `converted` with the export once the conversion has
  /// ended, before the temporary file is synced and put in place: the table need not wait for
  /// the disk. A save that fails does not stop the conversion (the table is still printed):
  /// the export's saveFailure() tells it. Throws for a failure to open, read or convert the
  /// input, setting `step` to the step that failed; the output is then as it was.
  static void convert(const QString& inputPath, const QString& outputPath, Step& step,
                      const std::function<bool()>& opened,
                      const std::function<void(std::shared_ptr<const Export>)>& converted);

  /// Returns the number of rows kept.
  std::size_t rows() const { return m_table.rows(); }

  /// The second pass: converts the input again and writes its table to `out`, as
  /// report::Table::Writer does. Throws a Reason when the input cannot be read or has changed.
  void writeTable(const base::TextSink& out) const;

  /// Returns the line of the save's failure, or nothing where the output was saved; waits
  /// until the save has ended.
  std::string saveFailure() const { return m_saved.get(); }

  /// Where kept row `row`'s line begins: line `line`, at byte `offset` of the input.
  struct Mark {
    std::size_t row;
    std::size_t line;
    std::uint64_t offset;
  };

  /// Marks of kept rows a few apart, every `interval` rows from the first, so that parts of
  /// the table can be written at once: at most `maxMarks`, however many rows.
  class Marks {
   public:
    /// Marks `row` at `line` and `offset`, where it is one of those kept.
    void add(std::size_t row, std::size_t line, std::uint64_t offset);
    const std::vector<Mark>& marks() const { return m_marks; }
    std::size_t interval() const { return m_interval; }

   private:
    static constexpr std::size_t maxMarks = 1024;
    std::vector<Mark> m_marks;
    std::size_t m_interval = 256;
  };

  Export(std::unique_ptr<InputFile> input, conversion::Plan plan, report::Table table, Marks marks,
         std::shared_future<std::string> saved)
      : m_input(std::move(input)),
        m_plan(plan),
        m_table(std::move(table)),
        m_marks(std::move(marks)),
        m_saved(std::move(saved)) {}

 private:
  std::unique_ptr<InputFile> m_input;  // read by the read's thread, then by the console's
  conversion::Plan m_plan;
  report::Table m_table;
  Marks m_marks;
  std::shared_future<std::string> m_saved;
};
