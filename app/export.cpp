#include "app/export.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/failure.h"
#include "app/save.h"
#include "base/line_reader.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"

void Export::convert(const QString& inputPath, const QString& outputPath, Step& step,
                     const std::function<void()>& opened,
                     const std::function<void(std::shared_ptr<const Export>)>& converted) {
  step = Step::open;
  auto input = std::make_unique<InputFile>(inputPath);
  step = Step::read;
  opened();
  // The save runs inside the conversion's pass; once it fails, the rest is converted for the
  // table alone.
  std::optional<OutputFile> output;
  std::string saveFailure;
  const auto saveFailed = [&] {
    output.reset();  // the temporary file goes, the earlier output stays
    saveFailure = failureLine(Step::write, outputPath, std::current_exception());
  };
  try {
    output.emplace(outputPath);
  } catch (...) {
    saveFailed();
  }
  conversion::ExportWriter writer([&](std::string_view piece) {
    if (!output) return;
    try {
      output->write(piece);
    } catch (...) {
      saveFailed();
    }
  });
  report::Table table;
  base::LineReader lines(input->reader());
  try {
    conversion::convertLines(lines, [&](const base::LineRow& row) {
      writer.add(row);
      table.measure(row);
    });
  } catch (const Reason&) {
    throw;  // the input could not be read
  } catch (...) {
    step = Step::convert;
    throw;
  }
  writer.finish();
  input->requireUnchanged();
  std::promise<std::string> saved;
  auto exported = std::make_shared<const Export>(std::move(input), std::move(table),
                                                 saved.get_future().share());
  // A table need not wait for the disk; an export of no rows, whose answer is a line, comes
  // with its save's outcome.
  const bool hasTable = exported->rows() > 0;
  if (hasTable) converted(exported);
  if (output) {
    try {
      output->commit();
    } catch (...) {
      saveFailed();
    }
  }
  saved.set_value(saveFailure);
  if (!hasTable) converted(std::move(exported));
}

void Export::writeTable(const base::TextSink& out) const {
  report::Table::Writer writer(m_table, out);
  base::LineReader lines(m_input->reader());
  conversion::convertLines(lines, [&writer](const base::LineRow& row) { writer.write(row); });
  writer.finish();
  m_input->requireUnchanged();
}
