/*
 * Builds the whole export as one string: a line of column identifiers, a preamble, a header row,
 * then the data rows. The screen columns take their identifiers from the conversion's constants,
 * so the converter finds them as in a real export. One seeded generator is passed by reference
 * through every random choice, so adding or removing a single draw shifts all the values after it
 * and changes what the benchmarks measure.
 */
#include "bench/generate.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "conversion/constants.h"

namespace bench {
namespace {

// splitmix64: tiny, fast, and identical everywhere, unlike std's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    // The state only steps by a fixed odd constant, wrapping modulo 2^64, and the mixing below
    // works on a copy. Any seed will do, 0 included.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // `n` must not be 0. The remainder favours low values by a margin that is negligible for the
  // small ranges used here.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t m_state;
};

// Repeated entries are weights, since pick is uniform: three in ten types are empty.
constexpr std::array<std::string_view, 10> types = {
    "",       "",       "",          "n.v.t.", "Koopmans (hangend)", "Koopmans (hangend)",
    "Nidrac", "Nidrac", "Pan Ostem", "nidrac "};
constexpr std::array<std::string_view, 8> words = {
    "Centrum", "Domplein",  "Haven", "Markt",
    "café",    "Mühlenweg", "Brink", "grens \xF0\x9F\x8F\xAA"};
constexpr std::array<std::string_view, 6> wideWords = {
    "Überseeïsch", "façade", "Ελλάδα", "Київ", "東京都", "\xF0\x9F\x8F\xAA\xF0\x9F\x9A\xB2"};
constexpr std::array<std::string_view, 4> answers = {"ja", "nee", "onbekend", ""};
constexpr std::array<std::string_view, 4> filledScreens = {"Nidrac (staand)", "Koopmans (hangend)",
                                                           "Pan Oston", "n.v.t."};

// The three screen columns stand at these positions.
constexpr std::size_t typeColumn = 4;
constexpr std::size_t customerColumn = 5;
constexpr std::size_t employeeColumn = 6;

// Writes three fields, each with its tab, in the order type, customer, employee. The column
// constants must stay adjacent and in that order.
void appendScreens(std::string& text, Random& random) {
  // Of 20 equally likely values, 0-8 give 45% empty pairs, 9-11 give 15%, and 12-19 give 40%.
  const std::size_t kind = random.below(20);
  std::string_view customer;
  std::string_view employee;
  if (kind < 9) {          // both empty: patched
  } else if (kind < 12) {  // both "n.v.t.": patched again unless the type is "n.v.t." too
    customer = employee = "n.v.t.";
  } else {  // filled in: dropped
    customer = random.pick(filledScreens);
    employee = kind < 16 ? std::string_view("n.v.t.") : random.pick(filledScreens);
  }
  text += random.pick(types);
  text += '\t';
  text += customer;
  text += '\t';
  text += employee;
  text += '\t';
}

}  // namespace

std::string generateExport(std::size_t rows, std::size_t columns, std::uint64_t seed, bool wide) {
  // Screen fields are written as a block up to position 6: with 5 columns, a row would get seven
  // fields under five identifiers.
  if (columns < 8) throw std::invalid_argument("columns: at least 8");
  Random random(seed);
  std::string text;
  text.reserve(rows * columns * 7);

  for (std::size_t c = 0; c < columns; ++c) {
    switch (c) {
      case typeColumn:
        text += conversion::screenTypeId;
        break;
      case customerColumn:
        text += conversion::customerScreenId;
        break;
      case employeeColumn:
        text += conversion::employeeScreenId;
        break;
      default:
        text += "qel_col_" + std::to_string(c);
    }
    text += '\t';
  }
  // The tab cuts this line into two fields, the second empty, which meets conversion::minFields.
  text += "\nQEL export, synthetic\t\n";
  for (std::size_t c = 0; c < columns; ++c) {
    text += c == 0 ? std::string("Filiaalnaam") : "Kolom " + std::to_string(c);
    text += '\t';
  }
  text += '\n';

  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (c == typeColumn) {
        appendScreens(text, random);
        // The block is already written with its tabs, so the loop's increment goes on at column 7.
        c = employeeColumn;
        continue;
      }
      // The position fixes the kind of value: column 7 holds an answer, 8 words, 9 an integer, 10
      // a decimal such as 42.7.
      switch (c % 4) {
        case 0:
          text += random.pick(words);
          // One cell in forty is long; the rest stay short, but are padded to the long one.
          for (std::size_t w = !wide                   ? 0
                               : random.below(40) == 0 ? 8 + random.below(8)
                                                       : random.below(2);
               w > 0; --w) {
            (text += ' ') += random.pick(wideWords);
          }
          break;
        case 1:
          text += std::to_string(random.below(1'000'000));
          break;
        case 2:
          text += std::to_string(random.below(100)) + "." + std::to_string(random.below(10));
          break;
        default:
          text += random.pick(answers);
          break;
      }
      text += '\t';
    }
    text += '\n';
  }
  return text;
}

}  // namespace bench
