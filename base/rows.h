#pragma once
// The rows of an export: fields are views into the text they were cut from, or constants.

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace base {

/// Lines of an export end at line feeds, and their fields at tabs.
inline constexpr char lineSeparator = '\n';
inline constexpr char fieldSeparator = '\t';

/// One line of the export, cut at its tabs.
using Row = std::vector<std::string_view>;

/// Lines of an export, in input order. Rows may differ in length.
using Rows = std::vector<Row>;

/// Gives row `index` of a list of rows: a row that the list holds, or `scratch` filled with
/// that row. Lets a large export be walked without a view of every field held at once.
using RowAt = std::function<const Row&(std::size_t index, Row& scratch)>;

/// A row given as the line it is cut from: the line cut at every tab as parseRow cuts it, with
/// the fields that `replaced` names holding other text. A reader that walks the line anyway can
/// cut and read it in the same pass.
struct LineRow {
  struct Replacement {
    std::size_t field = std::numeric_limits<std::size_t>::max();  // none
    std::string_view text;
  };
  std::string_view line;
  std::array<Replacement, 2> replaced{};
};

/// Gives row `index` of a list of rows as a LineRow; `scratch` is for cutting what it needs.
using LineRowAt = std::function<LineRow(std::size_t index, Row& scratch)>;

/// Receives the text of a list of rows, one large piece at a time.
using TextSink = std::function<void(std::string_view piece)>;

}  // namespace base
