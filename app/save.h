#pragma once
// Saving the converted export safely.

#include <QString>

#include "conversion/convert.h"

/// Writes the rows that `rows` kept to the file at `path`, which is replaced only once every
/// byte is written and synced: a failed save leaves the earlier file as it was, and no
/// temporary file. Throws std::runtime_error naming the path and the reason, and refuses to
/// replace anything but a regular file.
void saveOutput(const QString& path, const conversion::Conversion& rows);
