// Fuzzes the whole conversion of arbitrary bytes against the reference (tests/reference): the
// same error with the same message (its line and byte), or the same export text and the same
// table; the table has the shape of its layout. The bytes are read in chunks of 1 to 128
// bytes, chosen by the first byte, so that every boundary of a stream is tried.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/line_reader.h"
#include "base/source_sums.h"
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

// `text` changed as another program may change a file between two reads, by the bytes `how`.
std::string mutated(std::string text, std::uint8_t how, std::uint8_t where) {
  const std::size_t at = text.empty() ? 0 : where * text.size() / 256;
  switch (how % 5) {
    case 0:  // a byte changed
      if (!text.empty()) text[at] = static_cast<char>(text[at] + 1);
      break;
    case 1:  // cut
      text.resize(at);
      break;
    case 2:  // grown
      text += "Centrum\tNoord\t\t\t\n";
      break;
    case 3:  // a cell widened
      text.insert(at, std::size_t{1} + how % 37, 'x');
      break;
    default:  // same size, two cells one
      if (const std::size_t tab = text.find('\t', at); tab != std::string::npos) text[tab] = 'x';
  }
  return text;
}

// The table's second pass over `read`, by `plan`, a row to a piece; returns what it printed
// before it ended, whole or at a row that is not the first version's.
std::string secondPass(const report::Table& table, const conversion::Plan& plan, base::ReadAt read,
                       std::size_t chunk) {
  std::string printed;
  report::Table::Writer writer(
      table, [&printed](std::string_view piece) { printed += piece; }, 1);
  base::LineReader lines(std::move(read), chunk);
  try {
    conversion::convertAgain(plan, lines, 0, table.rows(), [&writer](const base::LineRow& row) {
      if (!writer.write(row)) throw base::SourceChanged();
    });
    writer.finish();
  } catch (const base::SourceChanged&) {
  } catch (const std::out_of_range&) {  // a data row too short: the bytes are not the first's
  }
  return printed;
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
  std::optional<conversion::Plan> plan;
  const Outcome outcome = outcomeOf([&] {
    conversion::ExportWriter writer([&output](std::string_view piece) { output += piece; });
    plan = conversion::convertLines(lines, [&](const base::LineRow& row) {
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

    const std::string other = mutated(std::string(text), data[size - 1], data[size / 2]);
    base::SourceSums sums(chunk);
    base::LineReader recorded(base::SummedRead::recording(base::readText(text), sums), chunk);
    for (std::string_view line; recorded.next(line);) {
    }
    const std::string checked =
        secondPass(table, *plan, base::SummedRead::checking(base::readText(other), sums), chunk);
    require(printed.starts_with(checked), "a part of the first version's table");
    (void)secondPass(table, *plan, base::readText(other), chunk);  // the sanitizers watch it
  }
  return 0;
}
