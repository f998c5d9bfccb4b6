#pragma once
// One conversion of a whole export text, without any I/O.

#include <string>
#include <string_view>

#include "conversion/rows.h"

namespace conversion {

/// What a conversion produces: the rows that remain, and their export text.
struct Conversion {
  Rows rows;           ///< views into the input text and into constants
  std::string output;  ///< the converted export
};

/// Converts the export `text`: checks that it is UTF-8, parses it, finds the first data row
/// and the columns, drops the rows that need no patching and patches the rest.
/// The rows view `text`, which must outlive them. Throws std::runtime_error for invalid UTF-8
/// or a missing column identifier, std::out_of_range for a data row that lacks a column.
Conversion convertExport(std::string_view text);

}  // namespace conversion
