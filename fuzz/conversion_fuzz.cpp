// Fuzzes the whole conversion of arbitrary bytes against the reference (tests/reference): the
// same error with the same message (its line and byte), or the same export text and the same
// table; the table has the shape of its layout. The bytes are read in chunks of 1 to 128
// bytes, chosen by the first byte, so that every boundary of a stream is tried.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/line_reader.h"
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
  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 128u;
  base::LineReader lines(base::readText(text), chunk);

  reference::Rows expected;
  std::string output;
  report::Table table;
  const Outcome model = outcomeOf([&] { expected = reference::convert(text); });
  const Outcome outcome = outcomeOf([&] {
    conversion::ExportWriter writer([&output](std::string_view piece) { output += piece; });
    conversion::convertLines(lines, [&](const base::LineRow& row) {
      writer.add(row);
      table.measure(row);
    });
    writer.finish();
  });
  require(outcome == model, "the same outcome as the reference, with the same message");
  if (outcome.kind != Kind::converted) return 0;

  require(table.rows() == expected.size(), "the rows the rules keep");
  require(output == reference::serialize(expected), "the export text of the reference");

  if (!expected.empty()) {
    // The table's second pass converts the text again, as a press does.
    std::string printed;
    report::Table::Writer writer(table, [&printed](std::string_view piece) { printed += piece; });
    lines.rewind();
    conversion::convertLines(lines, [&writer](const base::LineRow& row) {
      require(writer.write(row), "each measured row fits");
    });
    writer.finish();
    require(printed == reference::formatTable(expected), "the table of the reference");
    fuzz::checkTable(printed, expected.size());
  }
  return 0;
}
