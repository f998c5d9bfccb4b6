#include "conversion/errors.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/rows.h"

namespace conversion {

void throwInvalidUtf8(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const auto line = static_cast<std::size_t>(std::ranges::count(before, base::lineSeparator)) + 1;
  const std::size_t lineStart = before.rfind(base::lineSeparator) + 1;  // npos + 1 == 0
  throw std::runtime_error("line " + std::to_string(line) + ": invalid UTF-8 at byte " +
                           std::to_string(offset - lineStart + 1));
}

void throwColumnNotFound(std::string_view id) {
  throw std::runtime_error("column \"" + std::string(id) + "\" not found in line 1");
}

void throwMissingField(std::size_t line, std::size_t column, std::string_view id,
                       std::size_t fields) {
  throw std::out_of_range("line " + std::to_string(line) + ": no field " +
                          std::to_string(column + 1) + " for column \"" + std::string(id) +
                          "\" (the row has " + std::to_string(fields) + " fields)");
}

}  // namespace conversion
