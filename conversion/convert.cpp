#include "conversion/convert.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <utility>

#include "base/lines.h"
#include "base/utf8.h"
#include "conversion/constants.h"
#include "conversion/errors.h"
#include "conversion/filter.h"
#include "conversion/patch.h"

namespace conversion {

Conversion::Conversion(Lines lines, Columns columns)
    : m_lines(std::move(lines)), m_columns(columns) {}

base::LineRow Conversion::rowAt(std::size_t index) const {
  const KeptLine& line = m_lines[index];
  if (line.values == nullptr) return {line.text};
  return {
      line.text,
      {{{m_columns.customer, line.values->customer}, {m_columns.employee, line.values->employee}}}};
}

base::LineRowAt Conversion::rows() const {
  return [this](std::size_t index) { return rowAt(index); };
}

namespace {

// The fields needed to decide on a row, patch it, or tell that it is short.
std::size_t decidingFields(const Columns& columns) {
  return std::max({columns.customer, columns.employee, columns.type, minFields - 1}) + 1;
}

// Chooses the rows to keep. Bytes that are not UTF-8 do it no harm: lines and fields are cut at
// ASCII bytes, which never occur inside a multi-byte character.
Conversion selectRows(std::string_view text) {
  base::Row row;
  std::size_t start = 0;
  base::parseRow(base::nextLine(text, start), row);
  const Columns columns = findColumns(row);
  const std::size_t firstDataLine = findFirstRow(text);

  const std::size_t neededFields = decidingFields(columns);

  // Lines are decided one by one; only the kept ones are remembered, with their patch. The
  // list grows in huge pages (LargeBlockAllocator): a whole run of the 1M-row export then
  // faults 1,832 times in all rather than 69,581. Sizing it once for every line (a count of
  // the line feeds first) saved another 800 faults but no time: 0.69-0.79 s without, 0.79-1.08
  // s with (korvex_bench_run, 5 runs each), so the list grows by doubling.
  Conversion::Lines kept;
  start = 0;
  for (std::size_t line = 0; start != text.npos; ++line) {
    const std::string_view lineText = base::nextLine(text, start);
    base::parseRow(lineText, row, neededFields);
    if (isShortRow(row)) continue;
    const ScreenValues* values = nullptr;
    if (line >= firstDataLine) {
      if (const auto missing = findMissingColumn(row, columns)) {
        throwMissingField(line + 1, missing->column, missing->id, row.size());
      }
      if (isFilledRow(row, columns)) continue;
      values = &screenValuesFor(row[columns.type]);
    }
    kept.push_back({lineText, values});
  }
  return Conversion(std::move(kept), columns);
}

// From this size on, the text is checked on a thread of its own while the rows are chosen:
// BM_ConvertExport/1000000 228-231 -> 171-219 ms; a whole run of korvex_bench_run on the
// 1M-row export, median of 5, 2.08 -> 1.67 s.
constexpr std::size_t concurrentCheckBytes = std::size_t{1} << 20;

}  // namespace

Conversion convertExport(std::string_view text) {
  if (text.size() < concurrentCheckBytes) {
    if (const auto bad = base::findInvalidUtf8(text)) throwInvalidUtf8(text, *bad);
    return selectRows(text);
  }
  // Where no thread can be started, the check runs when its result is asked for.
  auto check = std::async(std::launch::async | std::launch::deferred, base::findInvalidUtf8, text);
  std::optional<Conversion> result;
  std::exception_ptr error;
  try {
    result.emplace(selectRows(text));
  } catch (...) {
    error = std::current_exception();
  }
  // Text that is not UTF-8 is reported as such, whatever else is wrong with it.
  if (const auto bad = check.get()) throwInvalidUtf8(text, *bad);
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace conversion
