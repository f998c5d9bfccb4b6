#include "conversion/utf8.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utf8.h>

#include "conversion/constants.h"

namespace conversion {

void checkUtf8(std::string_view text) {
  const auto bad = utf8::find_invalid(text.begin(), text.end());
  if (bad == text.end()) return;

  const auto offset = static_cast<std::size_t>(bad - text.begin());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = static_cast<std::size_t>(std::ranges::count(before, lineSeparator)) + 1;
  const std::size_t lineStart = before.rfind(lineSeparator) + 1;  // npos + 1 == 0
  throw std::runtime_error("line " + std::to_string(line) + ": invalid UTF-8 at byte " +
                           std::to_string(offset - lineStart + 1));
}

}  // namespace conversion
