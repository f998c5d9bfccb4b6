/*
 * Scans a small constant table from the top for a screen type and returns a reference to the
 * matching pair of values, or to a shared fallback pair.
 */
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

constexpr ScreenValues unknownTypeValues{unknownType, unknownType};

}  // namespace

const ScreenValues& screenValuesFor(std::string_view type) {
  // `rule` must stay a reference: with a copy, the returned reference would dangle.
  for (const PatchRule& rule : patchTable) {
    if (rule.type == type) return rule.values;
  }
  return unknownTypeValues;
}

}  // namespace conversion
