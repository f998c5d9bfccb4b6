#pragma once
// The rows of an export: fields are views into the text they were cut from, or constants.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace conversion {

/// One line of the export, cut at its tabs.
using Row = std::vector<std::string_view>;

/// Lines of an export, in input order. Rows may differ in length.
using Rows = std::vector<Row>;

/// Gives row `index` of a list of rows: a row that the list holds, or `scratch` filled with
/// that row. Lets a large export be walked without a view of every field held at once.
using RowAt = std::function<const Row&(std::size_t index, Row& scratch)>;

/// Receives the text of a list of rows, one large piece at a time.
using TextSink = std::function<void(std::string_view piece)>;

}  // namespace conversion
