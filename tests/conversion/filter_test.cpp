/*
 * Checks, on hand-built rows, the questions that settle what becomes of a row: is it too short,
 * does it lack a needed column, are its screens already filled.
 */
#include "conversion/filter.h"

#include <gtest/gtest.h>

#include "conversion/constants.h"

namespace conversion {
namespace {

// Columns: customer 1, employee 2, type 3.
constexpr Columns columns{1, 2, 3};

TEST(IsFilledRowTest, KeepsEmptyScreensAndStaleNotApplicableMarks) {
  struct Case {
    std::string_view customer, employee, type;
    bool filled;
  };
  // The two screen values decide together: a row is unfilled when both are empty, or when both are
  // "n.v.t." and the type is something else. One mark beside an empty value already counts as
  // filled.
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
    SCOPED_TRACE(testing::Message()
                 << '"' << c.customer << "\" \"" << c.employee << "\" \"" << c.type << '"');
    EXPECT_EQ(isFilledRow({"x", c.customer, c.employee, c.type}, columns), c.filled);
  }
}

TEST(FindMissingColumnTest, FindsTheFirstColumnTheRowLacks) {
  EXPECT_FALSE(findMissingColumn({"a", "", "", ""}, columns));
  // Two fields reach index 1, so the customer column is present; employee (2) and type (3) are
  // both lacking, and the earlier one is reported.
  const auto missing = findMissingColumn({"bad", ""}, columns);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->column, 2u);
  EXPECT_EQ(missing->id, employeeScreenId);
}

TEST(IsShortRowTest, NeedsTwoFields) {
  EXPECT_TRUE(isShortRow({}));
  EXPECT_TRUE(isShortRow({"a"}));
  // The number of fields counts, not their content: an empty second field is enough.
  EXPECT_FALSE(isShortRow({"a", ""}));
}

}  // namespace
}  // namespace conversion
