// Fuzzes the whole conversion of arbitrary bytes against the reference (tests/reference): the
// same kind of error, or the same export text and the same table; the table has the shape of
// its layout.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion/convert.h"
#include "conversion/serialize.h"
#include "fuzz/checks.h"
#include "report/table.h"
#include "tests/reference/reference.h"

namespace {

using fuzz::require;

enum class Outcome { converted, badText, shortRow };

// Runs `convert` and tells how it ended: the documented errors only.
template <typename Convert>
Outcome outcomeOf(const Convert& convert) {
  try {
    convert();
    return Outcome::converted;
  } catch (const std::out_of_range&) {
    return Outcome::shortRow;
  } catch (const std::runtime_error&) {
    return Outcome::badText;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  reference::Rows expected;
  std::optional<conversion::Conversion> result;
  const Outcome model = outcomeOf([&] { expected = reference::convert(text); });
  const Outcome outcome = outcomeOf([&] { result.emplace(conversion::convertExport(text)); });
  require(outcome == model, "the same outcome as the reference");
  if (outcome != Outcome::converted) return 0;

  require(result->size() == expected.size(), "the rows the rules keep");
  std::string output;
  conversion::serializeRows(*result, [&output](std::string_view piece) { output += piece; });
  require(output == reference::serialize(expected), "the export text of the reference");

  if (!expected.empty()) {
    std::string table;
    report::Table(result->size(), result->rows()).write([&table](std::string_view piece) {
      table += piece;
    });
    require(table == reference::formatTable(expected), "the table of the reference");
    fuzz::checkTable(table, expected.size());
  }
  return 0;
}
