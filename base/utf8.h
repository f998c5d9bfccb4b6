#pragma once
// Validation of the input text as UTF-8.

#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

/// Returns the offset in `text` of the first byte of its first invalid UTF-8 sequence, or
/// nothing when all of `text` is valid UTF-8.
std::optional<std::size_t> findInvalidUtf8(std::string_view text);

}  // namespace base
