#pragma once
// Turning the kept rows back into export text.

#include <cstddef>
#include <string>

#include "base/rows.h"

namespace conversion {

/// Appends the fields of `row` to `text`, joined with tabs: its line up to its last tab, with
/// the replacements' text in place of the fields they name.
void appendRow(std::string& text, const base::LineRow& row);

/// Joins rows into export text, given one at a time, and passes it to a sink in large pieces:
/// rows joined with line feeds, no line feed after the last row, nothing at all for no rows.
class ExportWriter {
 public:
  explicit ExportWriter(base::TextSink sink);

  /// Adds `row`, the next row.
  void add(const base::LineRow& row);

  /// Passes on what is left.
  void finish();

 private:
  base::TextSink m_sink;
  std::string m_piece;
  std::size_t m_rows = 0;
};

}  // namespace conversion
