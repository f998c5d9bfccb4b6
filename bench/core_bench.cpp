// Throughput of the core's steps on synthetic exports of 1k, 100k and 1M rows x 40 columns.

#include <map>
#include <string_view>

#include <benchmark/benchmark.h>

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

void BM_ConvertExport(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(conversion::convertExport(text));
  setBytes(state, text.size());
}

// Bytes of the converted rows, as the output file gets them.
std::size_t outputSize(const conversion::Conversion& result) {
  std::size_t size = 0;
  conversion::serializeRows(result, [&size](std::string_view piece) { size += piece.size(); });
  return size;
}

void BM_SerializeRows(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  const conversion::Conversion result = conversion::convertExport(text);
  for (auto _ : state) {
    conversion::serializeRows(result,
                              [](std::string_view piece) { benchmark::DoNotOptimize(piece); });
  }
  setBytes(state, outputSize(result));
}

void BM_ReportTable(benchmark::State& state) {
  const std::string& text = exportOf(static_cast<std::size_t>(state.range(0)));
  const conversion::Conversion result = conversion::convertExport(text);
  for (auto _ : state) report::Table(result.size(), result.rows()).write(discard);
  setBytes(state, outputSize(result));
}

// Converts and lays out `text` whole, as a run does, with the report thrown away.
void convertAndReport(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    const conversion::Conversion result = conversion::convertExport(text);
    report::Table(result.size(), result.rows()).write(discard);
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
BENCHMARK(BM_ConvertExport)->Apply(sizes);
BENCHMARK(BM_SerializeRows)->Apply(sizes);
BENCHMARK(BM_ReportTable)->Apply(sizes);
BENCHMARK(BM_LongLine)->Arg(5'000'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
