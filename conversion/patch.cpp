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

void patchRows(Rows& rows, std::size_t firstDataRow, const Columns& columns) {
  for (std::size_t position = firstDataRow; position < rows.size(); ++position) {
    Row& row = rows[position];
    const ScreenValues values = screenValuesFor(row.at(columns.type));
    row.at(columns.customer) = values.customer;
    row.at(columns.employee) = values.employee;
  }
}

}  // namespace conversion
