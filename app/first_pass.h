#pragma once
// The first pass of a press: read, convert, save, measure, mark and sum the input.

#include <functional>
#include <memory>

#include <QString>

#include "app/export.h"
#include "app/failure.h"

/// Reads the input at `inputPath` a chunk at a time, converts each line as it comes, writes the
/// kept rows to a temporary file that replaces the output at `outputPath` once all is converted,
/// and measures the table; two readers do it at once, and each records the checksums of what it
/// read. Calls `opened` once the input is open, before the save starts, and ends there, with
/// nothing, where it returns false (a read abandoned meanwhile); calls `converted` with the
/// export once the conversion has ended, before the temporary file is synced and put in place:
/// the table need not wait for the disk. A save that fails does not stop the conversion (the
/// table is still printed): the export's saveFailure() tells it.
///
/// Throws for a failure to open, read or convert the input, setting `step` to the step that
/// failed; the output is then as it was. Among them: the two readers found different bytes,
/// or the input's size or time changed by the end ("the file changed while it was read").
void convertExport(const QString& inputPath, const QString& outputPath, Step& step,
                   const std::function<bool()>& opened,
                   const std::function<void(std::shared_ptr<const Export>)>& converted);
