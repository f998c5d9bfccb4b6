#include "report/table.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/reference/reference.h"

namespace report {
namespace {

using reference::Rows;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Returns the table of the `count` rows that `lineAt` gives: measured in one pass over them,
// written in a second.
template <typename LineAt>
std::string textOf(std::size_t count, const LineAt& lineAt) {
  Table table;
  for (std::size_t i = 0; i < count; ++i) table.measure(lineAt(i));
  std::string text;
  Table::Writer writer(table, [&text](std::string_view piece) { text += piece; });
  for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(writer.write(lineAt(i)));
  writer.finish();
  return text;
}

// Returns the table of `rows` as the program lays it out: each row given as a line of its
// fields, each ended by a tab.
std::string formatTable(const Rows& rows) {
  std::vector<std::string> lines;
  for (const base::Row& row : rows) {
    std::string& line = lines.emplace_back();
    for (const std::string_view field : row) (line += field) += '\t';
  }
  return textOf(lines.size(), [&lines](std::size_t i) { return base::LineRow{lines[i]}; });
}

TEST(FormatTableTest, LaysOutTheWorkedExample) {
  const Rows rows = {{"Name", "Count", "Note"}, {"Alpha", "12", "ok"}, {"Beta", ""}};
  EXPECT_EQ(formatTable(rows),
            "Name  | Count | Note\n"
            "------|-------|-----\n"
            "Alpha |    12 | ok  \n"
            "Beta  |       |     ");
}

TEST(FormatTableTest, LaysOutEdgeCases) {
  struct Case {
    const char* name;
    Rows rows;
    std::string_view table;
  };
  const Case cases[] = {
      {"one row: its line alone, left-aligned", {{"1", "22"}}, "1 | 22"},
      {"one column", {{"abc"}, {"1"}}, "abc\n---\n  1"},
      {"all-empty column: width 1, right-aligned", {{"a", ""}, {"b", ""}}, "a |  \n--|--\nb |  "},
      {"a wide first row sets the width, not the alignment",
       {{"wide header", "h"}, {"1", "x"}, {"22", "y"}},
       "wide header | h\n------------|--\n          1 | x\n         22 | y"},
      {"one text among numbers left-aligns the column",
       {{"h"}, {"1"}, {"x"}, {"22"}},
       "h \n--\n1 \nx \n22"},
      {"an empty field among numbers keeps it right-aligned",
       {{"h"}, {"1"}, {""}, {"22"}},
       " h\n--\n 1\n  \n22"},
      {"short rows get empty cells",
       {{"a", "b", "c"}, {"x"}, {"y", "z", "w"}},
       "a | b | c\n--|---|--\nx |   |  \ny | z | w"},
      {"width counts UTF-16 units: a non-BMP character counts two",
       {{"h", "e"}, {"\xF0\x9F\x8F\xAA", "x"}, {"K\xC3\xB6ln", "y"}},
       "h    | e\n-----|--\n\xF0\x9F\x8F\xAA   | x\nK\xC3\xB6ln | y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatTable(c.rows), c.table);
  }
}

TEST(FormatTableTest, PadsCellsOfEveryLength) {
  // Short cells and paddings are copied in fixed-size moves: every length up to 40, on both
  // sides of a cell, in every column.
  Rows rows;
  std::vector<std::string> cells;
  cells.reserve(3 * 41);
  for (std::size_t n = 0; n <= 40; ++n) {
    cells.push_back(std::string(n, 'x'));
    cells.push_back(std::string(40 - n, 'y'));
    cells.push_back(std::string(n, '7'));  // numeric: right-aligned
    rows.push_back({cells[3 * n], cells[3 * n + 1], cells[3 * n + 2]});
  }
  std::string expected;
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string spaces(40 - n, ' ');
    if (n > 0) expected += '\n';
    expected += std::string(n, 'x') + spaces + " | " + std::string(40 - n, 'y') +
                std::string(n, ' ') + " | " + spaces + std::string(n, '7');
    if (n == 0)
      expected +=
          '\n' + std::string(41, '-') + '|' + std::string(42, '-') + '|' + std::string(41, '-');
  }
  EXPECT_EQ(formatTable(rows), expected);
}

TEST(FormatTableTest, KeepsTheOrderOfRowsOverManyPieces) {
  // Enough rows of long lines for many pieces of output.
  std::vector<std::string> numbers;
  for (int i = 0; i < 50'000; ++i) numbers.push_back(std::to_string(i));
  const std::string wide(100, 'w');
  std::vector<std::string> lines;
  for (const std::string& number : numbers) lines.push_back(wide + '\t' + number + '\t');
  const std::string text =
      textOf(lines.size(), [&lines](std::size_t i) { return base::LineRow{lines[i]}; });

  std::string expected = wide + " |     0\n" + std::string(101, '-') + '|' + std::string(6, '-');
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    expected += '\n' + wide + " | " + std::string(5 - numbers[i].size(), ' ') + numbers[i];
  }
  // The texts are megabytes long: name where they part rather than print them.
  EXPECT_TRUE(text == expected) << "from byte "
                                << std::ranges::mismatch(text, expected).in1 - text.begin();
}

TEST(FormatTableTest, StreamsLargeTablesWhole) {
  // Rows given one at a time, as a conversion gives them.
  const std::string text =
      textOf(20'000, [](std::size_t) { return base::LineRow{"cell\t12345\t"}; });
  EXPECT_EQ(text.size(), 20'001u * 13 - 1);  // 20,000 lines and the divider, 12 bytes + LF each
  EXPECT_EQ(text.substr(text.size() - 13), "\ncell | 12345");
}

TEST(FormatTableTest, WritesLinesLongerThanAChunk) {
  const base::Row wide(30'000, "\xE2\x82\xAC");  // 90 KB of three-byte characters
  const Rows rows = {wide, wide, wide};
  const std::string text = formatTable(rows);
  const std::size_t line = 30'000 * 3 + 29'999 * 3;  // cells and " | " separators
  const std::size_t divider = 2 + 29'998 * 3 + 2 + 29'999;
  EXPECT_EQ(text.size(), 3 * line + divider + 3);
  EXPECT_EQ(text.substr(line, 4), "\n--|");
}

TEST(FormatTableTest, LaysOutRowsAsTheReferenceDoes) {
  // Rows of different lengths and characters, one with a replaced field, and enough of them
  // for many pieces of output.
  const std::string lines[] = {"Name\tCount\tNote\t", "Caf\xC3\xA9\t12\t\t", "short\t",
                               "\xF0\x9F\x8F\xAA\t-3.5\tok\tmore\tlast"};
  const base::LineRow::Replacement replacement{2, "n.v.t."};
  const auto lineAt = [&](std::size_t i) {
    base::LineRow row{lines[i == 0 ? 0 : 1 + i % 3]};
    if (i % 3 == 2) row.replaced[0] = replacement;  // on the longest line
    return row;
  };
  constexpr std::size_t count = 10'000;
  Rows rows;
  for (std::size_t i = 0; i < count; ++i) rows.push_back(reference::rowOf(lineAt(i)));

  const std::string text = textOf(count, lineAt);
  const std::string expected = reference::formatTable(rows);
  EXPECT_TRUE(text == expected) << "from byte "
                                << std::ranges::mismatch(text, expected).in1 - text.begin();
}

TEST(FormatTableTest, RejectsAnEmptyList) {
  EXPECT_THAT([] { (void)formatTable({}); },
              ThrowsMessage<std::invalid_argument>(StrEq("rows: Must not be empty")));
}

// A row read again that is not one of the measured rows (the file changed) is refused whole,
// before a byte of it is written: one cell too many, a cell too wide, more bytes than any
// measured row. The rows that fit are still written.
TEST(TableWriterTest, RefusesARowThatDoesNotFitTheMeasures) {
  Table table;
  for (const std::string_view line : {"Name\tCount\t", "Alpha\t12\t", "Beta\t7\t"}) {
    table.measure(base::LineRow{line});
  }
  const std::string_view misfits[] = {"Alpha\t12\textra\t", "Alphabet\t12\t", "\xC3\xA9\t12\t"};
  for (const std::string_view misfit : misfits) {
    SCOPED_TRACE(misfit);
    std::string text;
    Table::Writer writer(table, [&text](std::string_view piece) { text += piece; });
    EXPECT_TRUE(writer.write(base::LineRow{"Name\tCount\t"}));
    EXPECT_FALSE(writer.write(base::LineRow{misfit}));
    EXPECT_TRUE(writer.write(base::LineRow{"Beta\t7\t"}));
    writer.finish();
    EXPECT_EQ(text, "Name  | Count\n------|------\nBeta  |     7");
  }
}

// A table measured in parts, each part's measures merged into the one before it in order, has
// the measures of the whole: whatever the split, a part's first row counts for the alignment
// as any other row below the table's first does, and a part's columns count where another
// part's rows are shorter.
TEST(TableTest, MergedPartsMeasureAsTheWhole) {
  const std::vector<std::string> lines = {
      "Name\tCount\tNote\t", "Caf\xC3\xA9\t12\t\t", "x\t7\t",          "short\t",
      "a\tb\t3\t",            "\xF0\x9F\x8F\xAA\t-3.5\tok\tmore\tlast", "1\t2\t3\t4\t5\t6\t",
      "wide wide wide\t0x1F\t\t"};
  Table whole;
  for (const std::string& line : lines) whole.measure({line});
  for (std::size_t parts = 1; parts <= lines.size(); ++parts) {
    // Every split into `parts` parts of consecutive rows: the cuts as the bits of a mask.
    for (unsigned cuts = 0; cuts < 1u << (lines.size() - 1); ++cuts) {
      if (static_cast<std::size_t>(std::popcount(cuts)) != parts - 1) continue;
      Table merged;
      Table part;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        part.measure({lines[i]});
        if (i + 1 == lines.size() || (cuts >> i & 1u) != 0) {
          merged.merge(part);
          part = {};
        }
      }
      EXPECT_TRUE(merged == whole) << "cut after rows of mask " << cuts;
    }
  }
  Table empty;
  empty.merge(whole);
  EXPECT_TRUE(empty == whole);
  whole.merge(Table());
  EXPECT_TRUE(empty == whole);
}

}  // namespace
}  // namespace report
