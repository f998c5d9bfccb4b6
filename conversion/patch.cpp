#include "conversion/patch.h"

#include <array>

#include "conversion/constants.h"

namespace conversion {
namespace {

struct PatchRule {
  std::string_view type;
  ScreenValues values;
};

constexpr std::array patchTable{
    PatchRule{"", {notApplicable, notApplicable}},
    PatchRule{notApplicable, {notApplicable, notApplicable}},
    PatchRule{"Koopmans (hangend)", {"Koopmans (hangend)", notApplicable}},
    PatchRule{"Nidrac", {"Nidrac (staand)", notApplicable}},
    PatchRule{"Pan Ostem", {notApplicable, "Pan Oston"}},
};

}  // namespace

ScreenValues screenValuesFor(std::string_view type) {
  for (const PatchRule& rule : patchTable) {
    if (rule.type == type) return rule.values;
  }
  return {unknownType, unknownType};
}

void patchRow(Row& row, const Columns& columns) {
  const ScreenValues values = screenValuesFor(row[columns.type]);
  row[columns.customer] = values.customer;
  row[columns.employee] = values.employee;
}

}  // namespace conversion
