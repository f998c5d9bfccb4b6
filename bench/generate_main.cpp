// Writes a synthetic export to standard output: korvex_bench_generate ROWS COLUMNS [SEED [wide]]

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "bench/generate.h"

namespace {

// Accepts only a text that is a number to its last character: "12x" stops early, while "", "-1"
// and a number too large for std::size_t give an error. `value` may be overwritten even when the
// result is false.
bool parseCount(std::string_view text, std::size_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::size_t seed = 1;
  const bool wide = argc == 5 && std::string_view(argv[4]) == "wide";
  // The count of arguments is tested first, so that no missing argument is parsed. Testing
  // `columns` here gives the usage text instead of generateExport's exception.
  if (argc < 3 || argc > 5 || !parseCount(argv[1], rows) || !parseCount(argv[2], columns) ||
      (argc >= 4 && !parseCount(argv[3], seed)) || (argc == 5 && !wide) || columns < 8) {
    std::cerr << "usage: korvex_bench_generate ROWS COLUMNS [SEED [wide]]  (COLUMNS >= 8)\n";
    return 2;
  }
  const std::string text = bench::generateExport(rows, columns, seed, wide);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
