#pragma once
// Validation of the input text as UTF-8.

#include <string_view>

namespace base {

/// Returns when `text` is valid UTF-8. Throws std::runtime_error naming the 1-based line and
/// the 1-based byte within that line of the first invalid sequence.
void checkUtf8(std::string_view text);

}  // namespace base
