#include "base/lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

using Rows = std::vector<Row>;

// Returns every line of `text` as parseRow cuts it.
Rows parseRows(std::string_view text) {
  Rows rows;
  for (std::size_t start = 0; start != text.npos;)
    parseRow(nextLine(text, start), rows.emplace_back());
  return rows;
}

TEST(ParseRowsTest, CutsLinesAndFieldsAndDiscardsTheLastField) {
  struct Case {
    std::string_view text;
    Rows rows;
  };
  const Case cases[] = {
      {"", {{}}},
      {"a", {{}}},
      {"a\t", {{"a"}}},
      {"a\tb", {{"a"}}},
      {"a\tb\tc", {{"a", "b"}}},
      {"a\tb\t", {{"a", "b"}}},
      {"\t\t", {{"", ""}}},
      {"a\tb\n", {{"a"}, {}}},  // a final line feed gives an empty last row
      {"a\tb\n\nc\td\te", {{"a"}, {}, {"c", "d"}}},
      {"a\r\tb\r\n", {{"a\r"}, {}}},  // carriage returns are ordinary text
      {"\n\n", {{}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(parseRows(c.text), c.rows);
  }
}

TEST(ParseRowsTest, FieldsViewTheInputText) {
  const std::string text = "alpha\tbeta\tgamma\n";
  const Rows rows = parseRows(text);
  ASSERT_EQ(rows.front().size(), 2u);
  EXPECT_EQ(rows.front()[1].data(), text.data() + 6);
}

TEST(ParseRowTest, ReplacesTheFieldsOfAReusedRow) {
  Row row = {"old", "fields", "here"};
  parseRow("a\tb\t", row);
  EXPECT_EQ(row, (Row{"a", "b"}));
  parseRow("", row);
  EXPECT_TRUE(row.empty());
}

TEST(ParseRowTest, FindsTabsAtEveryPlaceOfALongLine) {
  // Tabs are marked 64 bytes at a time, eight bytes to a word: tabs on both sides of every
  // boundary, a run of tabs, and lines that end inside a word and on a boundary.
  std::string line(200, 'x');
  const std::size_t tabs[] = {0, 7, 8, 9, 62, 63, 64, 65, 100, 101, 102, 127, 128, 191, 192, 199};
  for (const std::size_t tab : tabs) line[tab] = '\t';
  for (const std::size_t size : {199u, 200u, 128u, 130u, 64u, 63u}) {
    SCOPED_TRACE(size);
    const std::string_view text = std::string_view(line).substr(0, size);
    Row expected;
    std::size_t start = 0;
    for (const std::size_t tab : tabs) {
      if (tab >= size) break;
      expected.push_back(text.substr(start, tab - start));
      start = tab + 1;
    }
    Row row;
    parseRow(text, row);
    EXPECT_EQ(row, expected);
  }
}

TEST(ParseRowTest, StopsAfterTheFieldsAskedFor) {
  Row row;
  const std::string_view line = "a\tb\tc\td\te\tf\tg\th\ti\tj\t";  // tabs past the first 8 bytes
  for (std::size_t limit : {0u, 1u, 2u, 7u, 10u, 11u}) {
    SCOPED_TRACE(limit);
    parseRow(line, row, limit);
    EXPECT_EQ(row.size(), std::min<std::size_t>(limit, 10));
    if (!row.empty()) {
      EXPECT_EQ(row.back(), line.substr(2 * (row.size() - 1), 1));
    }
  }
}

}  // namespace
}  // namespace base
