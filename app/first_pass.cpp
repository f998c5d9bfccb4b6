#include "app/first_pass.h"

#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "app/input.h"
#include "app/save.h"
#include "base/line_reader.h"
#include "base/source_sums.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"

void convertExport(const QString& inputPath, const QString& outputPath, std::atomic<Step>& step,
                   const std::function<void(std::shared_ptr<const Export>)>& converted) {
  step = Step::open;
  InputFile input(inputPath);
  // The save runs inside the conversion's pass; once it fails, the rest is converted for the
  // table alone.
  std::optional<OutputFile> output;
  std::string saveFailure;
  const auto saveFailed = [&] {
    output.reset();  // the temporary file goes, the earlier output stays
    saveFailure = failureLine(Step::write, outputPath, std::current_exception());
  };
  step = Step::write;
  try {
    output.emplace(outputPath);
  } catch (...) {
    saveFailed();
  }
  step = Step::read;
  conversion::ExportWriter writer([&](std::string_view piece) {
    if (!output) return;
    try {
      output->write(piece);
    } catch (...) {
      saveFailed();
    }
  });
  // Two conversions of the input at once, each through a reader of its own: this one checks
  // the text for UTF-8, saves, and tells the fault of the text or of its rules where there is
  // one; one on a second thread measures the table. A whole run of the 1M-row export
  // (korvex_bench_run, 5 runs alternating): 890-988 ms with the measure beside the save on
  // this thread, 682-797 ms with it on the second. Where no thread can be started, the second
  // runs after the first. Each reader sums the chunks it reads: the table is written from the
  // bytes both read, or not at all.
  report::Table table;
  Marks marks;
  base::SourceSums savedSums;
  base::SourceSums measuredSums;
  const auto stepOf = [](const std::exception_ptr& error) {
    return failureOf(error) == Failure::toRead ? Step::read : Step::convert;
  };
  // The readers go once both have ended, before the table takes readers of its own.
  const conversion::Plan plan = [&] {
    base::LineReader lines(base::SummedRead::recording(input.reader(), savedSums));
    std::stop_source stop;
    auto measuring = std::async(
        std::launch::async | std::launch::deferred,
        [&, measured = base::LineReader(
                base::SummedRead::recording(input.reader(), measuredSums))]() mutable {
          return conversion::convertLines(
              measured,
              [&](const base::LineRow& row) {
                marks.add(table.rows(), measured.linesGiven() - 1, measured.lastLineOffset());
                table.measure(row);
              },
              conversion::Utf8::trust, stop.get_token());
        });
    try {
      conversion::convertLines(
          lines, [&writer](const base::LineRow& row) { writer.add(row); },
          conversion::Utf8::check, stop.get_token());
    } catch (...) {
      stop.request_stop();
      step = stepOf(std::current_exception());
      throw;  // once the second conversion has stopped: its future waits for it
    }
    try {
      return measuring.get();
    } catch (...) {
      // A fault of the export in the second conversion alone: the text differs between them.
      if (failureOf(std::current_exception()) == Failure::ofTheExport) throw base::SourceChanged();
      step = stepOf(std::current_exception());
      throw;
    }
  }();
  // What was saved and what was measured are one version of the input: the same bytes, by
  // their checksums, of a file whose size and time are still those of the open (a file
  // rewritten while both read it gives both the same mix of two versions).
  if (savedSums != measuredSums) throw base::SourceChanged();
  input.requireUnchanged();
  writer.finish();
  std::promise<std::string> saved;
  auto exported = std::make_shared<const Export>(Export{inputPath, plan, std::move(table),
                                                        std::move(marks), std::move(measuredSums),
                                                        saved.get_future().share()});
  // A table need not wait for the disk; an export of no rows, whose answer is a line, comes
  // with its save's outcome.
  const bool hasTable = exported->rows() > 0;
  if (hasTable) converted(exported);
  step = Step::write;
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
