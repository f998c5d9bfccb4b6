#include "conversion/filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace conversion {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Columns: customer 1, employee 2, type 3.
constexpr Columns columns{1, 2, 3};

TEST(IsFilledRowTest, KeepsEmptyScreensAndStaleNotApplicableMarks) {
  struct Case {
    std::string_view customer, employee, type;
    bool filled;
  };
  constexpr Case cases[] = {
      {"", "", "", false},
      {"", "", "Nidrac", false},
      {"n.v.t.", "n.v.t.", "Nidrac", false},  // stale marks: patched again
      {"n.v.t.", "n.v.t.", "", false},
      {"n.v.t.", "n.v.t.", "n.v.t.", true},
      {"n.v.t.", "", "Nidrac", true},
      {"", "n.v.t.", "Nidrac", true},
      {"Nidrac (staand)", "", "Nidrac", true},
      {"", "Pan Oston", "Pan Ostem", true},
      {"N.V.T.", "n.v.t.", "Nidrac", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.customer << "\" \"" << c.employee << "\" \""
                                    << c.type << '"');
    EXPECT_EQ(isFilledRow({"x", c.customer, c.employee, c.type}, columns), c.filled);
  }
}

TEST(DropRowsTest, DropsShortRowsEverywhereAndFilledRowsFromTheFirstDataRow) {
  Rows rows = {
      {"ids", "a", "b", "c"},          // 0: identifier line
      {"only"},                        // 1: short, dropped
      {"Filiaalnaam", "x", "y", "z"},  // 2: header
      {"keep", "", "", "Nidrac"},      // 3: first data row
      {},                              // 4: short, dropped
      {"drop", "v", "", "Nidrac"},     // 5: filled, dropped
      {"keep", "n.v.t.", "n.v.t.", "Nidrac"},
  };
  const std::size_t firstDataRow = dropRows(rows, 3, columns);
  const Rows expected = {
      {"ids", "a", "b", "c"},
      {"Filiaalnaam", "x", "y", "z"},
      {"keep", "", "", "Nidrac"},
      {"keep", "n.v.t.", "n.v.t.", "Nidrac"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(firstDataRow, 2u);  // moved up with the short row dropped above it
}

TEST(DropRowsTest, RowsAboveTheFirstDataRowNeedNoColumns) {
  Rows rows = {{"ids", "a"}, {"Filiaalnaam", "x"}, {"keep", "", "", ""}};
  EXPECT_EQ(dropRows(rows, 2, columns), 2u);
  EXPECT_EQ(rows.size(), 3u);
}

TEST(DropRowsTest, WithoutHeaderEveryRowIsADataRow) {
  Rows rows = {{"ids", "qel_klant", "qel_mw", "qel_type"}, {"a", "", "", ""}, {"b", "x", "", ""}};
  EXPECT_EQ(dropRows(rows, 0, columns), 0u);
  EXPECT_EQ(rows, (Rows{{"a", "", "", ""}}));  // the identifier line holds values: dropped
}

TEST(DropRowsTest, ThrowsNamingTheLineAndColumnOfADataRowThatIsTooShort) {
  Rows rows = {{"ids", "a", "b", "c"}, {"Filiaalnaam", "x"}, {"ok", "", "", ""}, {"bad", ""}};
  EXPECT_THAT(
      [&] { (void)dropRows(rows, 2, columns); },
      ThrowsMessage<std::out_of_range>(StrEq("line 4: no field 3 for column "
                                             "\"qel_ce_kassaenentree_covidscherm_medewerker\" "
                                             "(the row has 2 fields)")));
}

}  // namespace
}  // namespace conversion
