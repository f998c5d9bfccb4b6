#pragma once
// The first pass of a press: read, convert, save, measure, mark and sum the input, once.

#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "app/press/converted.h"
#include "app/press/marks.h"
#include "app/system/input.h"
#include "app/system/save.h"
#include "base/line_reader.h"
#include "base/pool.h"
#include "base/rows.h"
#include "conversion/convert.h"
#include "report/table.h"

/// What a conversion of the whole input leaves for its table: the plan its lines were decided
/// by, the table measured over the kept rows, and marks of where some of them begin.
struct Conversion {
  conversion::Plan plan;
  report::Table table;
  Marks marks;
};

/// Converts the input that `source` gives, reading it once and in order, a chunk of
/// `chunkBytes` at a time, on the threads of `pool`: the lines that begin in a chunk (the last
/// of them read on into the chunks after it, however long) are checked for UTF-8, decided,
/// serialized and measured by one thread into buffers of its own, and the pieces then go, in
/// the input's order, to `save` (the export text, as conversion::ExportWriter joins it) and into
/// the one table and marks. The result is the one-thread conversion's (convertLines), whatever
/// the chunks and the threads.
///
/// Throws what convertLines throws for the same text, and where several lines are at fault the
/// same one: a fault met by a thread has the input converted again from its start on one
/// thread, through `source`, which must give the same bytes again (a recording
/// base::SummedRead does, or throws base::SourceChanged). Throws what `source` and `save`
/// throw; every thread of `pool` has left the conversion by then.
Conversion convertInParts(const base::ReadAt& source, base::Pool& pool, const base::TextSink& save,
                          std::size_t chunkBytes = base::LineReader::defaultChunk);

/// The save of a press's output: a temporary file beside it that replaces it at commit(). A
/// failure (a missing folder, a full disk) does not stop the press, whose table is still
/// printed: the save keeps its line, and the temporary file goes.
class Save {
 public:
  /// Makes the temporary file beside the output at `outputPath`.
  explicit Save(QString outputPath);

  /// Writes `piece` after what was written, while nothing has failed.
  void write(std::string_view piece);

  /// Puts the file, synced, in place of the output, where nothing failed; returns the line of
  /// the save's failure, or nothing where the output was saved.
  std::string commit();

 private:
  void failed();  // in a catch block: keeps the line, lets the file go

  QString m_path;
  std::optional<OutputFile> m_output;
  std::string m_failure;
};

/// The first pass of a press: reads `input` (at `inputPath`) once, converting it on the
/// press's pool as it reads (convertInParts), writes the kept rows to `save` and measures the
/// table; each chunk of the input has its checksum recorded as it is read. Returns what the
/// table needs, whose saveFailure() is what `saved` will hold. Throws for a failure to read or
/// convert the input (failureOf tells which), among them the input's size or time changed by the
/// end ("the file changed while it was read").
std::shared_ptr<const Converted> firstPass(InputFile& input, const QString& inputPath, Save& save,
                                           std::shared_future<std::string> saved);
