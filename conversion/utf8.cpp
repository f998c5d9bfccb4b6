#include "conversion/utf8.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <utf8.h>

#include "conversion/constants.h"
#include "conversion/words.h"

namespace conversion {
namespace {

bool isAscii(char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; }

// Returns the position of the first byte at or after `start` that is not ASCII, or the size.
// Exports are mostly ASCII: eight bytes are tested at a time.
std::size_t skipAscii(std::string_view text, std::size_t start) {
  for (; start + 8 <= text.size(); start += 8) {
    if ((words::load(text.data() + start) & words::highBits) != 0) break;
  }
  while (start < text.size() && isAscii(text[start])) ++start;
  return start;
}

[[noreturn]] void throwInvalid(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const auto line = static_cast<std::size_t>(std::ranges::count(before, lineSeparator)) + 1;
  const std::size_t lineStart = before.rfind(lineSeparator) + 1;  // npos + 1 == 0
  throw std::runtime_error("line " + std::to_string(line) + ": invalid UTF-8 at byte " +
                           std::to_string(offset - lineStart + 1));
}

}  // namespace

void checkUtf8(std::string_view text) {
  // No sequence spans an ASCII byte, so each run of other bytes is checked on its own.
  for (std::size_t start = skipAscii(text, 0); start < text.size();) {
    const auto runEnd =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), isAscii);
    const auto bad = utf8::find_invalid(text.begin() + static_cast<std::ptrdiff_t>(start), runEnd);
    if (bad != runEnd) throwInvalid(text, static_cast<std::size_t>(bad - text.begin()));
    start = skipAscii(text, static_cast<std::size_t>(runEnd - text.begin()));
  }
}

}  // namespace conversion
