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
    SCOPED_TRACE(testing::Message()
                 << '"' << c.customer << "\" \"" << c.employee << "\" \"" << c.type << '"');
    EXPECT_EQ(isFilledRow({"x", c.customer, c.employee, c.type}, columns), c.filled);
  }
}

TEST(RequireColumnsTest, NamesTheLineTheColumnAndTheRowWidth) {
  EXPECT_NO_THROW(requireColumns({"a", "", "", ""}, 1, columns));
  EXPECT_THAT(
      [] {
        requireColumns({"bad", ""}, 4, columns);
      },
      ThrowsMessage<std::out_of_range>(StrEq("line 4: no field 3 for column "
                                             "\"qel_ce_kassaenentree_covidscherm_medewerker\" "
                                             "(the row has 2 fields)")));
}

TEST(IsShortRowTest, NeedsTwoFields) {
  EXPECT_TRUE(isShortRow({}));
  EXPECT_TRUE(isShortRow({"a"}));
  EXPECT_FALSE(isShortRow({"a", ""}));
}

}  // namespace
}  // namespace conversion
