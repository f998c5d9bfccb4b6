/*
 * Runs one parameterized test over a table that pairs each screen type with the customer and
 * employee values it must give. A known type fills the screen it belongs to and marks the other
 * "n.v.t.", an empty type marks both, and an unknown one puts "#####" in both.
 */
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

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const PatchCase& c, std::ostream* out) { *out << c.name; }

// Each name becomes part of a test's name, so it must be unique and made of letters, digits or
// underscores.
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

TEST_P(PatchTableTest, GivesBothScreenValuesForTheType) {
  const PatchCase& c = GetParam();
  const ScreenValues& values = screenValuesFor(c.type);
  EXPECT_EQ(values.customer, c.customer);
  EXPECT_EQ(values.employee, c.employee);
}

INSTANTIATE_TEST_SUITE_P(Types, PatchTableTest, testing::ValuesIn(patchCases),
                         [](const testing::TestParamInfo<PatchCase>& param) {
                           // Without this generator the tests would be numbered by position; with
                           // it a case can be filtered by name, such as one ending in "/Koopmans".
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace conversion
