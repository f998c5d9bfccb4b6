#include "conversion/patch.h"

#include <ostream>

#include <gtest/gtest.h>

namespace conversion {
namespace {

struct PatchCase {
  const char* name;
  std::string_view type;
  std::string_view customer;
  std::string_view employee;
};

void PrintTo(const PatchCase& c, std::ostream* out) { *out << c.name; }

const PatchCase patchCases[] = {
    {"Empty", "", "n.v.t.", "n.v.t."},
    {"NotApplicable", "n.v.t.", "n.v.t.", "n.v.t."},
    {"Koopmans", "Koopmans (hangend)", "Koopmans (hangend)", "n.v.t."},
    {"Nidrac", "Nidrac", "Nidrac (staand)", "n.v.t."},
    {"PanOstem", "Pan Ostem", "n.v.t.", "Pan Oston"},
    // Near misses: only exact, case-sensitive, whole-field matches count.
    {"PanOston", "Pan Oston", "#####", "#####"},
    {"NidracStaand", "Nidrac (staand)", "#####", "#####"},
    {"KoopmansLowerCase", "koopmans (hangend)", "#####", "#####"},
    {"NidracTrailingSpace", "Nidrac ", "#####", "#####"},
    {"NotApplicableUpperCase", "N.V.T.", "#####", "#####"},
    {"Space", " ", "#####", "#####"},
};

class PatchTableTest : public testing::TestWithParam<PatchCase> {};

TEST_P(PatchTableTest, FillsBothScreenColumnsFromTheType) {
  const PatchCase& c = GetParam();
  base::Row row = {"row", "", "", c.type, "rest"};
  patchRow(row, {1, 2, 3});
  EXPECT_EQ(row, (base::Row{"row", c.customer, c.employee, c.type, "rest"}));
}

INSTANTIATE_TEST_SUITE_P(Types, PatchTableTest, testing::ValuesIn(patchCases),
                         [](const testing::TestParamInfo<PatchCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(PatchRowTest, ReadsTheTypeBeforeWritingWhenColumnsCoincide) {
  // The type column is the customer column: the rule is chosen by the type as read.
  base::Row row = {"Nidrac", "x"};
  patchRow(row, {0, 1, 0});
  EXPECT_EQ(row, (base::Row{"Nidrac (staand)", "n.v.t."}));

  // Both screen columns in one place: the employee value is written last.
  row = {"Pan Ostem", "x"};
  patchRow(row, {1, 1, 0});
  EXPECT_EQ(row, (base::Row{"Pan Ostem", "Pan Oston"}));
}

}  // namespace
}  // namespace conversion
