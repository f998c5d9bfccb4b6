#pragma once
// One conversion of an export, line by line as it is read, without any other I/O.

#include <cstddef>
#include <exception>
#include <functional>
#include <stop_token>
#include <string_view>

#include "base/line_reader.h"
#include "base/rows.h"
#include "conversion/locate.h"

namespace conversion {

/// Receives a kept row as converted: its input line, with the screen values in place of its
/// screen fields (views of constants). The line's view is valid during the call only.
using KeepRow = std::function<void(const base::LineRow& row)>;

/// What each line of an export is decided by, found before any line is: where the data rows
/// start, and the columns they are read and patched at.
class Plan {
 public:
  Plan(std::size_t firstDataLine, Columns columns);

  /// Decides line `line` (counting from 0) of the export, `text`: returns whether it is kept,
  /// and sets `row` to it as converted where it is. `fields` is room to cut the line in. A
  /// data row that lacks a column is not kept, and sets `fault` to its std::out_of_range.
  bool decide(std::size_t line, std::string_view text, base::Row& fields, base::LineRow& row,
              std::exception_ptr& fault) const;

 private:
  std::size_t m_firstDataLine;
  Columns m_columns;
  std::size_t m_neededFields;  // what a row is cut to: enough to decide, patch, tell it short
};

/// Whether a conversion checks that the text is UTF-8.
enum class Utf8 { check, trust };

/// Converts the export that `lines` gives, as it reads it: checks that it is UTF-8 (unless
/// told to trust it, where another conversion of the same text checks it), finds the first
/// data row and the columns, drops short rows and, among the data rows, those that need no
/// patching, and passes each kept row to `keep`, in order. The lines are read twice where the
/// header row is not in the reader's first chunk: once to find it, once to convert. Returns the
/// plan, for convertAgain. Ends early, with nothing, once `stop` is requested.
///
/// Throws a fault of the text or of its rules only once every line has been checked, so that
/// text that is not UTF-8 is told as such whatever else is wrong with it: std::runtime_error
/// for invalid UTF-8 or a missing column identifier, std::out_of_range for a data row that
/// lacks a column. Rows passed to `keep` before such an error are no conversion: the caller
/// lets them go. What `keep` or the reader throws passes through at once.
Plan convertLines(base::LineReader& lines, const KeepRow& keep, Utf8 utf8 = Utf8::check,
                  const std::stop_token& stop = {});

/// Converts lines of an export again, by the plan that convertLines returned for it, for a
/// second pass over some of its lines: `lines` begins at line `firstLine` of the export.
/// Passes each kept row to `keep` until `rows` rows are kept or the lines end, and returns how
/// many it kept. The lines are not checked for UTF-8 again: convertLines did. Throws the
/// std::out_of_range of a data row that lacks a column.
std::size_t convertAgain(const Plan& plan, base::LineReader& lines, std::size_t firstLine,
                         std::size_t rows, const KeepRow& keep);

}  // namespace conversion
