#pragma once
// Synthetic QEL exports of any size, the same for the same arguments on every platform.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

/// Returns an export of an identifier line, a preamble line, a header row and `rows` data
/// rows of `columns` fields each (at least 8), every line ending in a tab and a line feed.
/// Data rows mix screen types and filled, empty and "n.v.t." screen columns; text fields
/// carry accented and non-BMP characters, and some columns are numeric. With `wide`, text
/// fields get more words, mostly non-ASCII, and one in forty gets many: the columns are as
/// wide as their widest field, so the report is several times the export.
std::string generateExport(std::size_t rows, std::size_t columns, std::uint64_t seed,
                           bool wide = false);

}  // namespace bench
