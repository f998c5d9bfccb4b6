/*
 * Formats positions into exception messages. Invalid UTF-8 is thrown on the spot; the two column
 * faults come back as exception_ptr, which a caller such as findColumns rethrows.
 */
#include "conversion/errors.h"

#include <stdexcept>
#include <string>

namespace conversion {

void throwInvalidUtf8(std::size_t line, std::size_t byte) {
  throw std::runtime_error("line " + std::to_string(line) + ": invalid UTF-8 at byte " +
                           std::to_string(byte));
}

std::exception_ptr columnNotFound(std::string_view id) {
  // The id is copied into the message, so the exception may outlive the text that `id` views.
  return std::make_exception_ptr(
      std::runtime_error("column \"" + std::string(id) + "\" not found in line 1"));
}

std::exception_ptr missingField(std::size_t line, std::size_t column, std::string_view id,
                                std::size_t fields) {
  return std::make_exception_ptr(std::out_of_range(
      "line " + std::to_string(line) + ": no field " + std::to_string(column + 1) +
      " for column \"" + std::string(id) + "\" (the row has " + std::to_string(fields) +
      " fields)"));
}

}  // namespace conversion
