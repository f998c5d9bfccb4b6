#include "conversion/serialize.h"

#include "conversion/constants.h"

namespace conversion {

std::string serializeRows(const Rows& rows) {
  std::size_t size = 0;
  for (const Row& row : rows) {
    size += row.size() + 1;  // separators, one too many per row and for the last row
    for (std::string_view field : row) size += field.size();
  }

  std::string text;
  text.reserve(size);
  for (const Row& row : rows) {
    if (&row != &rows.front()) text += lineSeparator;
    for (const std::string_view& field : row) {
      if (&field != &row.front()) text += fieldSeparator;
      text += field;
    }
  }
  return text;
}

}  // namespace conversion
