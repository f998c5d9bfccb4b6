#pragma once
// Finding the header row and the three columns of interest.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/line_reader.h"
#include "base/rows.h"

namespace conversion {

/// Indices of the three columns that the conversion reads and writes.
struct Columns {
  std::size_t customer;  ///< customer-screen column
  std::size_t employee;  ///< employee-screen column
  std::size_t type;      ///< screen-type column
};

/// Returns the number of the line just after the first line whose first field is the header
/// heading (counting from 0), or 0 when no line has it. Lines without fields are passed over.
/// Reads `lines` up to that line, or to their end.
std::size_t findFirstRow(base::LineReader& lines);

/// Returns the index of the first field of `ids`, the identifier line, equal to `id`, or
/// nothing when there is no such field.
std::optional<std::size_t> findColumn(const base::Row& ids, std::string_view id);

/// Returns the customer-screen, employee-screen and screen-type columns, found in that order,
/// or nothing, setting `missing` to the first identifier that `ids` lacks.
std::optional<Columns> findColumns(const base::Row& ids, std::string_view& missing);

/// Returns the three columns as above; throws std::runtime_error (columnNotFound, errors.h)
/// naming the first identifier that `ids` lacks.
Columns findColumns(const base::Row& ids);

}  // namespace conversion
