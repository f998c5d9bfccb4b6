#include "report/table.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace report {
namespace {

using conversion::Rows;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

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

TEST(FormatTableTest, StreamsLargeTablesWhole) {
  // Rows given one at a time, as a conversion gives them, through a reused scratch row.
  std::ostringstream out;
  Table(20'000, [](std::size_t, conversion::Row& scratch) -> const conversion::Row& {
    scratch = {"cell", "12345"};
    return scratch;
  }).write(out);
  const std::string text = out.str();
  EXPECT_EQ(text.size(), 20'001u * 13 - 1);  // 20,000 lines and the divider, 12 bytes + LF each
  EXPECT_EQ(text.substr(text.size() - 13), "\ncell | 12345");
}

TEST(FormatTableTest, WritesLinesLongerThanAChunk) {
  const conversion::Row wide(30'000, "\xE2\x82\xAC");  // 90 KB of three-byte characters
  const Rows rows = {wide, wide, wide};
  const std::string text = formatTable(rows);
  const std::size_t line = 30'000 * 3 + 29'999 * 3;  // cells and " | " separators
  const std::size_t divider = 2 + 29'998 * 3 + 2 + 29'999;
  EXPECT_EQ(text.size(), 3 * line + divider + 3);
  EXPECT_EQ(text.substr(line, 4), "\n--|");
}

TEST(FormatTableTest, RejectsAnEmptyList) {
  EXPECT_THAT([] { (void)formatTable({}); },
              ThrowsMessage<std::invalid_argument>(StrEq("rows: Must not be empty")));
}

}  // namespace
}  // namespace report
