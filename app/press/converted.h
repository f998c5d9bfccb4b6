#pragma once
// What a press's first pass leaves for its table: the input converted and measured.

#include <cstddef>
#include <future>
#include <string>

#include <QString>

#include "app/press/marks.h"
#include "base/source_sums.h"
#include "conversion/convert.h"
#include "report/table.h"

/// What the first pass of a press (app/press/first_pass.h) found, as the second
/// (app/press/second_pass.h) needs it to write the table: the input's path, the rules each line
/// was decided by, the table measured over the kept rows, marks of where some of them begin,
/// and the checksums of the input's bytes as the first pass read them. It holds no row and no
/// open file: a table that waits holds a few numbers per column and per chunk, and the input's
/// path, which it opens for each chunk it reads.
struct Converted {
  QString inputPath;  // opened again for each chunk the second pass reads
  conversion::Plan plan;
  report::Table table;
  Marks marks;
  base::SourceSums sums;
  std::shared_future<std::string> saved;  // the save's line where it failed, else empty

  /// Returns the number of rows kept.
  std::size_t rows() const { return table.rows(); }

  /// Returns the line of the save's failure, or nothing where the output was saved; waits
  /// until the save has ended.
  std::string saveFailure() const { return saved.get(); }
};
