/*
 * Converts an export and lays out tables by working on whole rows held in memory. Conversion
 * checks the encoding, cuts the text into rows, finds the columns and the header, then filters and
 * patches row by row; serialize joins what is left. formatTable measures all cells before it
 * writes any. Cut fields are views rather than copies, so the text must outlive the pieces taken
 * from it.
 */
#include "tests/reference/reference.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include <utf8.h>

#include "conversion/constants.h"
#include "conversion/locate.h"
#include "conversion/patch.h"
#include "report/cell.h"

namespace reference {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    // Returning here also keeps `start` from wrapping: npos + 1 is 0, and the search would begin
    // again. The substr above cuts the oversized count down to the end of the text.
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// Decodes the text, as the rules say it: a character outside the Basic Multilingual Plane is
// two UTF-16 code units, any other one. The text is valid UTF-8 (the conversion checked it).
std::size_t utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (auto at = text.begin(); at != text.end();) {
    // next() moves `at` past the character it decodes and checks nothing, so malformed text could
    // carry it beyond the end.
    units += utf8::unchecked::next(at) > 0xFFFF ? 2u : 1u;
  }
  return units;
}

Rows parseRows(std::string_view text) {
  Rows rows;
  for (const std::string_view line : split(text, '\n')) {
    base::Row row;
    for (const std::string_view field : split(line, '\t')) row.push_back(field);
    // split gives at least one piece, so there is always something to remove. A line without a tab
    // becomes a row with no fields, and "a\tb" keeps only "a".
    row.pop_back();  // the text after the last tab is no field
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// The errors in the reference's own words and from positions it finds its own way, walking
// the text a byte at a time, so that the fuzzers check the production's line and byte numbers.
[[noreturn]] void throwInvalidUtf8(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  throw std::runtime_error("line " + std::to_string(line) + ": invalid UTF-8 at byte " +
                           std::to_string(offset - lineStart + 1));
}

[[noreturn]] void throwMissingField(std::size_t line, std::size_t column, std::string_view id,
                                    std::size_t fields) {
  throw std::out_of_range("line " + std::to_string(line) + ": no field " +
                          std::to_string(column + 1) + " for column \"" + std::string(id) +
                          "\" (the row has " + std::to_string(fields) + " fields)");
}

}  // namespace

Rows convert(std::string_view text) {
  // The whole text is checked before any rule is applied, so a bad byte in the last line is
  // reported ahead of a missing identifier in the first.
  if (const auto bad = utf8::find_invalid(text.begin(), text.end()); bad != text.end()) {
    throwInvalidUtf8(text, static_cast<std::size_t>(bad - text.begin()));
  }
  Rows rows = parseRows(text);
  // front() is valid even for empty text, which parses to a single row without fields; findColumns
  // then throws.
  const conversion::Columns columns = conversion::findColumns(rows.front());
  // Stays 0 when no header is found, which makes every row a data row, the identifier line
  // included.
  std::size_t firstData = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].empty() && rows[i][0] == conversion::headerHeading) {
      firstData = i + 1;
      break;
    }
  }
  Rows kept;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    base::Row& row = rows[i];
    // Must come before the column check: a data row this short is dropped without an error, while
    // one that passes here but lacks a column throws.
    if (row.size() < conversion::minFields) continue;
    if (i >= firstData) {
      // The first of the three columns, in this order, that the row lacks.
      for (const auto& [column, id] : {std::pair{columns.customer, conversion::customerScreenId},
                                       std::pair{columns.employee, conversion::employeeScreenId},
                                       std::pair{columns.type, conversion::screenTypeId}}) {
        // `rows` still has an entry for every input line, so i + 1 is the line number. With the
        // type in column 3, a row of three fields fails as "no field 4".
        if (row.size() <= column) throwMissingField(i + 1, column, id, row.size());
      }
      const std::string_view customer = row[columns.customer];
      const std::string_view employee = row[columns.employee];
      const std::string_view type = row[columns.type];
      const bool stale = customer == conversion::notApplicable &&
                         employee == conversion::notApplicable && type != conversion::notApplicable;
      // Goes on with rows whose screens are both empty or both stale; anything else is already
      // filled in and is left out.
      if (!stale && (!customer.empty() || !employee.empty())) continue;
      // The type is read before either screen column is written.
      const conversion::ScreenValues values = conversion::screenValuesFor(type);
      row[columns.customer] = values.customer;
      row[columns.employee] = values.employee;
    }
    // Rows up to and including the header arrive here unchanged, having skipped the block above.
    kept.push_back(row);
  }
  return kept;
}

std::string serialize(const Rows& rows) {
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Separators go before every item but the first, so the text has no final line feed.
    if (r > 0) text += '\n';
    for (std::size_t f = 0; f < rows[r].size(); ++f) {
      if (f > 0) text += '\t';
      text += rows[r][f];
    }
  }
  return text;
}

std::string formatTable(const Rows& rows) {
  if (rows.empty()) throw std::invalid_argument("rows: Must not be empty");
  std::size_t columns = 0;
  for (const base::Row& row : rows) columns = std::max(columns, row.size());
  std::vector<std::size_t> widths(columns, 1);
  // The first row is the heading and does not affect alignment. A column is right-aligned while
  // all cells below are numeric; a table with only a heading has none to judge by and stays
  // left-aligned.
  std::vector<bool> right(columns, rows.size() > 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      // Rows may differ in length; a cell a row lacks is treated as empty, which counts as numeric
      // and so does not turn the column to the left.
      const std::string_view cell = c < rows[r].size() ? rows[r][c] : std::string_view();
      widths[c] = std::max(widths[c], utf16Units(cell));
      if (r > 0 && !report::isNumericCell(cell)) right[c] = false;
    }
  }
  std::vector<std::string> lines;
  for (const base::Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string_view cell = c < row.size() ? row[c] : std::string_view();
      // Cannot go below zero, since widths[c] is the maximum over these same cells.
      const std::string padding(widths[c] - utf16Units(cell), ' ');
      if (c > 0) line += " | ";
      line += right[c] ? padding + std::string(cell) : std::string(cell) + padding;
    }
    lines.push_back(std::move(line));
  }
  std::string divider;
  for (std::size_t c = 0; c < columns; ++c) {
    const bool last = c + 1 == columns;
    // Covers the spaces around each " | ", which the outer edges do not have. Widths 3, 1 and 2
    // give "----|---|---", 12 characters like the rows.
    divider += std::string(widths[c] + 2 - (c == 0) - last, '-');
    if (!last) divider += '|';
  }
  if (rows.size() > 1) lines.insert(lines.begin() + 1, divider);
  std::string table;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) table += '\n';
    table += lines[l];
  }
  return table;
}

base::Row rowOf(const base::LineRow& line) {
  base::Row row = parseRows(line.line).front();
  // Going over the fields the line has means that a replacement for a field beyond them is
  // ignored.
  for (std::size_t f = 0; f < row.size(); ++f) {
    if (const std::string_view* replacement = line.replacementFor(f)) row[f] = *replacement;
  }
  return row;
}

}  // namespace reference
