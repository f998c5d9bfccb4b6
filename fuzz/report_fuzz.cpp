// Fuzzes the report table on arbitrary rows: the bytes cut at line feeds into rows and at
// tabs into fields, every field kept. Valid UTF-8 only, as the table is only ever given.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "conversion/utf8.h"
#include "fuzz/checks.h"
#include "report/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    conversion::checkUtf8(text);
  } catch (const std::runtime_error&) {
    return 0;
  }

  const conversion::Rows rows = fuzz::splitCompletely(text);
  if (rows.empty()) {
    try {
      (void)report::formatTable(rows);
    } catch (const std::invalid_argument&) {
      return 0;
    }
    fuzz::require(false, "an empty list is rejected");
  }
  fuzz::checkTable(rows);
  return 0;
}
