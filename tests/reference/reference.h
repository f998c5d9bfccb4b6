#pragma once
// The rules in their plain, obviously correct form, for the tests and fuzzers to hold the fast
// path against: every line cut into a row of fields, the rows filtered, patched and joined, and
// the table laid out from the rows. Slow and simple on purpose; nothing in the program uses it.
// What it borrows from the program is said at convert().

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/rows.h"

namespace reference {

using Rows = std::vector<base::Row>;

/// Returns `text` cut at every `separator`, keeping every piece: one empty piece for no text.
std::vector<std::string_view> split(std::string_view text, char separator);

/// Returns the length of the UTF-8 text `text` in UTF-16 units, counted a character at a time.
std::size_t utf16Units(std::string_view text);

/// Returns every line of `text` cut at every tab, with each line's last field (after its last
/// tab) discarded.
Rows parseRows(std::string_view text);

/// Returns the rows that a conversion of `text` keeps, each as converted. Throws what the
/// conversion throws, with the same message, line and byte: std::runtime_error for text that
/// is not UTF-8 or a missing column identifier, std::out_of_range for a data row without a
/// column.
///
/// It borrows three rules from the program rather than state them twice: finding the three
/// columns in the identifier line (conversion::findColumns, with its error), the table of
/// screen types (conversion::screenValuesFor) and what a numeric cell is
/// (report::isNumericCell). The tests of those hold them against the spoken rules.
Rows convert(std::string_view text);

/// Returns `rows` with fields joined by tabs and rows by line feeds.
std::string serialize(const Rows& rows);

/// Returns the aligned table of `rows`. Throws std::invalid_argument for no rows.
std::string formatTable(const Rows& rows);

/// Returns the row that `line` stands for: its fields as parseRows cuts them, with the
/// replacements' text in place of the fields they name.
base::Row rowOf(const base::LineRow& line);

}  // namespace reference
