#pragma once
// The words of the conversion's errors: each message is built here, once, from the positions
// that the steps find.

#include <cstddef>
#include <exception>
#include <string_view>

namespace conversion {

/// Throws std::runtime_error: "line 3: invalid UTF-8 at byte 41", for the 1-based `line` and
/// `byte` within it.
[[noreturn]] void throwInvalidUtf8(std::size_t line, std::size_t byte);

/// Returns std::runtime_error: "column "<id>" not found in line 1", to throw now or later.
std::exception_ptr columnNotFound(std::string_view id);

/// Returns std::out_of_range: "line 12: no field 7 for column "<id>" (the row has 5 fields)",
/// for the 1-based `line` and the 0-based `column`, to throw now or later.
std::exception_ptr missingField(std::size_t line, std::size_t column, std::string_view id,
                                std::size_t fields);

}  // namespace conversion
