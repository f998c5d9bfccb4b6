#include "conversion/locate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "conversion/constants.h"

namespace conversion {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(FindFirstRowTest, ReturnsThePositionAfterTheHeaderRow) {
  struct Case {
    const char* name;
    Rows rows;
    std::size_t firstDataRow;
  };
  const Case cases[] = {
      {"header first", {{"Filiaalnaam", "x"}, {"a", "b"}}, 1},
      {"after preamble", {{"ids", "x"}, {"note", "x"}, {"Filiaalnaam", "x"}, {"a", "b"}}, 3},
      {"first of two headers", {{"Filiaalnaam"}, {"Filiaalnaam"}}, 1},
      {"header last", {{"ids"}, {"Filiaalnaam"}}, 2},
      {"no header", {{"ids", "x"}, {"a", "b"}}, 0},
      {"no rows", {}, 0},
      {"case-sensitive", {{"filiaalnaam"}, {"Filiaalnaam "}}, 0},
      {"heading not in the first field", {{"x", "Filiaalnaam"}}, 0},
      // Rows without fields (empty lines, lines without a tab) are passed over.
      {"empty rows before the header", {{"ids"}, {}, {}, {"Filiaalnaam"}, {"a"}}, 4},
      {"empty last row, no header", {{"ids", "x"}, {"a", "b"}, {}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findFirstRow(c.rows), c.firstDataRow);
  }
}

TEST(FindColumnTest, ReturnsTheFirstMatchInRowZero) {
  const Rows rows = {{"a", "b", "a"}, {"c", "d", "e"}};
  EXPECT_EQ(findColumn(rows, "a"), 0u);
  EXPECT_EQ(findColumn(rows, "b"), 1u);
}

TEST(FindColumnTest, ThrowsNamingAnIdentifierMissingFromRowZero) {
  const Rows rows = {{"a", "b"}, {"c", "d"}};
  for (const Rows& r : {rows, Rows{}, Rows{{}}}) {
    EXPECT_THAT([&] { (void)findColumn(r, "c"); },
                ThrowsMessage<std::runtime_error>(StrEq("column \"c\" not found in line 1")));
  }
  EXPECT_THROW((void)findColumn(rows, "A"), std::runtime_error);
}

TEST(FindColumnsTest, FindsTheThreeColumnsOrFailsOnTheFirstMissingOne) {
  const Rows rows = {{std::string_view(screenTypeId), "x", std::string_view(employeeScreenId),
                      std::string_view(customerScreenId)}};
  const Columns columns = findColumns(rows);
  EXPECT_EQ(columns.customer, 3u);
  EXPECT_EQ(columns.employee, 2u);
  EXPECT_EQ(columns.type, 0u);

  const Rows noEmployee = {{std::string_view(customerScreenId), "x"}};
  EXPECT_THAT([&] { (void)findColumns(noEmployee); },
              ThrowsMessage<std::runtime_error>(StrEq(
                  "column \"qel_ce_kassaenentree_covidscherm_medewerker\" not found in line 1")));
}

}  // namespace
}  // namespace conversion
