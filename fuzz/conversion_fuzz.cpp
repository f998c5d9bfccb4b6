// Fuzzes the whole conversion of arbitrary bytes against the reference (tests/reference): the
// same error with the same message (its line and byte), or the same export text and the same
// table; the table has the shape of its layout.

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

enum class Kind { converted, badText, shortRow };

// How a conversion ended: the documented errors only, with their messages, which carry the
// line and byte of the fault.
struct Outcome {
  Kind kind = Kind::converted;
  std::string message;
  bool operator==(const Outcome&) const = default;
};

template <typename Convert>
Outcome outcomeOf(const Convert& convert) {
  try {
    convert();
    return {};
  } catch (const std::out_of_range& e) {
    return {Kind::shortRow, e.what()};
  } catch (const std::runtime_error& e) {
    return {Kind::badText, e.what()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  reference::Rows expected;
  std::optional<conversion::Conversion> result;
  const Outcome model = outcomeOf([&] { expected = reference::convert(text); });
  const Outcome outcome = outcomeOf([&] { result.emplace(conversion::convertExport(text)); });
  require(outcome == model, "the same outcome as the reference, with the same message");
  if (outcome.kind != Kind::converted) return 0;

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
