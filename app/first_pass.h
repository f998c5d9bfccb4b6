#pragma once
// The first pass of a press: read, convert, save, measure, mark and sum the input.

#include <atomic>
#include <functional>
#include <memory>

#include <QString>

#include "app/export.h"
#include "app/failure.h"

/// Reads the input at `inputPath` a chunk at a time, converts each line as it comes, writes the
/// kept rows to a temporary file that replaces the output at `outputPath` once all is converted,
/// and measures the table; two readers do it at once, and each records the checksums of what it
/// read. Calls `converted` with the export once the conversion has ended: of a table, before
/// the temporary file is synced and put in place (the table need not wait for the disk); of no
/// rows, whose answer is a line, once the save has ended. A save that fails does not stop the
/// conversion (the table is still printed): the export's saveFailure() tells it.
///
/// `step` tells, as it goes, the step under way (Step::write while the output's file system is
/// called). Throws for a failure to open, read or convert the input, `step` then telling the
/// step that failed; the output is then as it was. Among them: the two readers found different
/// bytes, or the input's size or time changed by the end ("the file changed while it was
/// read").
void convertExport(const QString& inputPath, const QString& outputPath, std::atomic<Step>& step,
                   const std::function<void(std::shared_ptr<const Export>)>& converted);
