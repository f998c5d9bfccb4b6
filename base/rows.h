#pragma once
// The rows of an export: fields are views into the text they were cut from, or constants.

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace base {

/// Lines of an export end at line feeds, and their fields at tabs.
inline constexpr char lineSeparator = '\n';
inline constexpr char fieldSeparator = '\t';

/// One line of the export, cut at its tabs.
using Row = std::vector<std::string_view>;

/// A row given as the line it is cut from: the line cut at every tab as parseRow cuts it, with
/// the fields that `replaced` names holding other text. A reader that walks the line anyway can
/// cut and read it in the same pass.
struct LineRow {
  struct Replacement {
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t field = none;
    std::string_view text;
  };
  std::string_view line;
  std::array<Replacement, 2> replaced{};

  /// Returns the text that replaces field `index`, or null when none does. Where both
  /// replacements name the field, the later one wins.
  const std::string_view* replacementFor(std::size_t index) const {
    if (replaced[1].field == index) return &replaced[1].text;
    if (replaced[0].field == index) return &replaced[0].text;
    return nullptr;
  }

  /// Returns how many fields from the line's start hold every replaced one: 0 where none is
  /// replaced.
  std::size_t fieldsToReplacements() const {
    std::size_t fields = 0;
    for (const Replacement& r : replaced) {
      if (r.field != Replacement::none) fields = std::max(fields, r.field + 1);
    }
    return fields;
  }
};

/// Receives the text of a list of rows, one large piece at a time.
using TextSink = std::function<void(std::string_view piece)>;

}  // namespace base
