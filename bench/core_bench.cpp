// Throughput of the core's steps on synthetic exports of 1k, 100k and 1M rows x 40 columns.

#include <map>
#include <string_view>

#include <benchmark/benchmark.h>

#include "base/line_reader.h"
#include "base/utf8.h"
#include "bench/generate.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"
#include "report/table.h"

namespace {

constexpr std::size_t columns = 40;

const std::string& exportOf(std::size_t rows) {
  static std::map<std::size_t, std::string> cache;
  auto [it, added] = cache.try_emplace(rows);
  if (added) it->second = bench::generateExport(rows, columns, 1);
  return it->second;
}

// Throws the report away, as if it were sent to /dev/null.
void discard(std::string_view piece) { benchmark::DoNotOptimize(piece); }

void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_CheckUtf8(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(base::findInvalidUtf8(text));
  setBytes(state, text.size());
}

// Converts `text` read through a LineReader, passing each kept row to `keep`.
template <typename Keep>
void convertText(const std::string& text, const Keep& keep) {
  base::LineReader lines(base::readText(text));
  conversion::convertLines(lines, keep);
}

void BM_ConvertLines(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    convertText(text, [](const base::LineRow& row) { benchmark::DoNotOptimize(row); });
  setBytes(state, text.size());
}

// The first pass of a press: convert, join the output text, measure the table.
void BM_ConvertAndMeasure(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    conversion::ExportWriter output(discard);
    report::Table table;
    convertText(text, [&](const base::LineRow& row) {
      output.add(row);
      table.measure(row);
    });
    output.finish();
  }
  setBytes(state, text.size());
}

// The second pass: convert again and write the table.
void BM_ReportTable(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  report::Table table;
  convertText(text, [&table](const base::LineRow& row) { table.measure(row); });
  for (auto _ : state) {
    report::Table::Writer writer(table, discard);
    convertText(
        text, [&writer](const base::LineRow& row) { benchmark::DoNotOptimize(writer.write(row)); });
    writer.finish();
  }
  setBytes(state, text.size());
}

// Converts and lays out `text` in both passes, as a press does, with the report thrown away.
void convertAndReport(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    report::Table table;
    convertText(text, [&table](const base::LineRow& row) { table.measure(row); });
    report::Table::Writer writer(table, discard);
    convertText(
        text, [&writer](const base::LineRow& row) { benchmark::DoNotOptimize(writer.write(row)); });
    writer.finish();
  }
  setBytes(state, text.size());
}

// One data row whose last column holds a field of range(0) bytes: time should grow linearly.
void BM_LongLine(benchmark::State& state) {
  const std::string ids =
      "a\tqel_ce_kassaenentree_covidscherm_klantklant\tqel_ce_kassaenentree_covidscherm_medewerker"
      "\tqel_ce_kassaenentree_covidscherm_typescherm\tb\t\n";
  const std::string text =
      ids + "x\t\t\tNidrac\t" + std::string(static_cast<std::size_t>(state.range(0)), 'y') + "\t\n";
  convertAndReport(state, text);
}

// 20 data rows of range(0) columns: time should grow linearly with the columns.
void BM_WideRows(benchmark::State& state) {
  convertAndReport(state, bench::generateExport(20, static_cast<std::size_t>(state.range(0)), 1));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_CheckUtf8)->Apply(sizes);
BENCHMARK(BM_ConvertLines)->Apply(sizes);
BENCHMARK(BM_ConvertAndMeasure)->Apply(sizes);
BENCHMARK(BM_ReportTable)->Apply(sizes);
BENCHMARK(BM_LongLine)->Arg(5'000'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
