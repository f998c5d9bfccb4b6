#include "conversion/patch.h"

#include <array>
#include <utility>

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

void patchRow(base::Row& row, const Columns& columns) {
  const ScreenValues values = screenValuesFor(row[columns.type]);
  row[columns.customer] = values.customer;
  row[columns.employee] = values.employee;
}

void appendPatchedLine(std::string& text, std::string_view line, const base::Row& row,
                       const Columns& columns) {
  const ScreenValues values = screenValuesFor(row[columns.type]);
  struct Replacement {
    std::string_view field;  // views `line`
    std::string_view value;
  };
  std::array replacements{Replacement{row[columns.customer], values.customer},
                          Replacement{row[columns.employee], values.employee}};
  if (replacements[1].field.data() < replacements[0].field.data()) {
    std::swap(replacements[0], replacements[1]);
  }
  // The last field, after the line's last tab, is not part of the row.
  const std::string_view fields = line.substr(0, line.rfind(base::fieldSeparator));
  const char* copied = fields.data();  // the end of what is in `text`
  for (const Replacement& replacement : replacements) {
    text.append(copied, replacement.field.data());
    text += replacement.value;
    copied = replacement.field.data() + replacement.field.size();
  }
  text.append(copied, fields.data() + fields.size());
}

}  // namespace conversion
