#include "report/line_cells.h"

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/lines.h"

namespace report {
namespace {

using base::LineRow;
using Cell = std::tuple<std::size_t, std::string_view, std::size_t>;  // column, text, width

std::vector<Cell> cellsOf(const LineRow& row) {
  std::vector<Cell> cells;
  forEachCell(row, [&](std::size_t c, std::string_view cell, std::size_t width) {
    cells.emplace_back(c, cell, width);
  });
  return cells;
}

// The cells as parseRow cuts the line and utf16Length measures them, replacements made.
std::vector<Cell> expectedCellsOf(const LineRow& row) {
  base::Row fields;
  base::parseRow(row.line, fields);
  for (const LineRow::Replacement& replacement : row.replaced) {
    if (replacement.field < fields.size()) fields[replacement.field] = replacement.text;
  }
  std::vector<Cell> cells;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    cells.emplace_back(c, fields[c], utf16Length(fields[c]));
  }
  return cells;
}

TEST(LineCellsTest, CutsAndMeasuresAsParseRowAndUtf16Length) {
  // Fields of many lengths, some longer than a block of 64 bytes, and text after the last tab.
  std::string base;
  for (const std::size_t length : {0u, 1u, 5u, 9u, 17u, 70u, 3u, 0u, 130u, 2u}) {
    base += std::string(length, 'x') + '\t';
  }
  base += "rest";
  // Each kind of character at every place in the line, and again 61 bytes further on, so that
  // characters and the cells around them cross the borders of blocks everywhere.
  for (const std::string_view character : {"\xC3\xB6", "\xE2\x82\xAC", "\xF0\x9F\x8F\xAA"}) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string line = base;
      line.insert(at, character);
      if (at + 61 <= base.size()) line.insert(at + 61 + character.size(), character);
      SCOPED_TRACE(line);
      const LineRow row{line};
      EXPECT_EQ(cellsOf(row), expectedCellsOf(row));
    }
  }
}

TEST(LineCellsTest, CutsLinesOfFewOrNoTabs) {
  for (const std::string_view line : {"", "no tab", "\t", "\t\t", "a\t", "\xF0\x9F\x8F\xAA\t"}) {
    SCOPED_TRACE(line);
    const LineRow row{line};
    EXPECT_EQ(cellsOf(row), expectedCellsOf(row));
  }
}

TEST(LineCellsTest, PutsReplacementsInPlaceOfTheirFields) {
  const std::string_view line = "a\tb\tc\xC3\xB6\td\t";
  struct Case {
    const char* name;
    LineRow::Replacement first;
    LineRow::Replacement second;
  };
  const Case cases[] = {
      {"two fields", {1, "n.v.t."}, {2, "\xF0\x9F\x8F\xAA!"}},
      {"the first and last field", {0, ""}, {3, "#####"}},
      {"one field twice: the later wins", {2, "first"}, {2, "second"}},
      {"a field the line lacks", {7, "never"}, {1, "B"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineRow row{line, {c.first, c.second}};
    EXPECT_EQ(cellsOf(row), expectedCellsOf(row));
  }
}

}  // namespace
}  // namespace report
