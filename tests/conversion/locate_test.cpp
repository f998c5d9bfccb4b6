/*
 * Checks how the fixed points of an export are found: where its data rows begin, and which columns
 * hold the screens and their type. The first is searched for in text streamed through a
 * LineReader, the other two in a ready-made row of identifiers. A missing header is an ordinary
 * result, 0, while a missing identifier is an error when all three columns are asked for.
 */
#include "conversion/locate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "conversion/constants.h"

namespace conversion {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(FindFirstRowTest, ReturnsTheLineAfterTheHeaderRow) {
  struct Case {
    const char* name;
    std::string_view text;
    std::size_t firstDataRow;
  };
  constexpr Case cases[] = {
      {"header first", "Filiaalnaam\tx\t\na\tb\t", 1},
      {"after preamble", "ids\tx\t\nnote\tx\nFiliaalnaam\tx\t\na\tb\t", 3},
      {"first of two headers", "Filiaalnaam\t\nFiliaalnaam\t", 1},
      {"header last", "ids\t\nFiliaalnaam\t", 2},
      {"heading as the only field", "ids\t\nFiliaalnaam\t\n", 2},
      {"no header", "ids\tx\t\na\tb\t", 0},
      {"empty text", "", 0},
      {"case-sensitive", "filiaalnaam\t\nFiliaalnaam \t", 0},
      {"heading not in the first field", "x\tFiliaalnaam\t", 0},
      {"heading without a tab is no field", "Filiaalnaam\nFiliaalnaamx\t", 0},
      {"carriage return is part of the field", "Filiaalnaam\r\t", 0},
      // Lines without fields (empty lines, lines without a tab) are passed over.
      {"empty lines before the header", "ids\t\n\n\nFiliaalnaam\t\na\t", 4},
      {"empty last line, no header", "ids\tx\t\na\tb\t\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::LineReader lines(base::readText(c.text), 3);  // lines across chunks
    EXPECT_EQ(findFirstRow(lines), c.firstDataRow);
  }
}

TEST(FindColumnTest, ReturnsTheFirstMatch) {
  const base::Row ids = {"a", "b", "a"};
  EXPECT_EQ(findColumn(ids, "a"), 0u);
  EXPECT_EQ(findColumn(ids, "b"), 1u);
}

TEST(FindColumnTest, FindsNothingButTheExactIdentifier) {
  for (const base::Row& ids : {base::Row{"a", "b"}, base::Row{}, base::Row{"C"}, base::Row{"c "}}) {
    EXPECT_EQ(findColumn(ids, "c"), std::nullopt);
  }
}

TEST(FindColumnsTest, FindsTheThreeColumnsOrFailsOnTheFirstMissingOne) {
  // The identifiers stand in reverse order with a stranger between them, so columns taken by
  // position instead of by name would fail here.
  const base::Row ids = {screenTypeId, "x", employeeScreenId, customerScreenId};
  const Columns columns = findColumns(ids);
  EXPECT_EQ(columns.customer, 3u);
  EXPECT_EQ(columns.employee, 2u);
  EXPECT_EQ(columns.type, 0u);

  // The type identifier is missing as well; the message must name the employee column, which is
  // looked for first.
  const base::Row noEmployee = {customerScreenId, "x"};
  EXPECT_THAT([&] { (void)findColumns(noEmployee); },
              ThrowsMessage<std::runtime_error>(StrEq(
                  "column \"qel_ce_kassaenentree_covidscherm_medewerker\" not found in line 1")));
}

}  // namespace
}  // namespace conversion
