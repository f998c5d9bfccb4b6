#include "report/cell.h"

#include <string>

#include <gtest/gtest.h>

namespace report {
namespace {

TEST(Utf16LengthTest, CountsUtf16CodeUnits) {
  struct Case {
    std::string_view cell;
    std::size_t length;
  };
  constexpr Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"K\xC3\xB6ln", 4},       // two-byte character: one unit
      {"\xE2\x82\xAC", 1},      // euro sign, three bytes: one unit
      {"\xF0\x9F\x8F\xAA", 2},  // outside the BMP: a surrogate pair
      {"ab\xF0\x9F\x98\x80", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(utf16Length(c.cell), c.length);
  }
}

TEST(Utf16LengthTest, CountsEveryCharacterWhereverItStands) {
  // Cells are read eight bytes at a time and their last bytes in a few loads: each kind of
  // character at every place in cells of every length up to 26 bytes.
  struct Character {
    std::string_view bytes;
    std::size_t units;
  };
  constexpr Character characters[] = {
      {"a", 1}, {"\xC3\xB6", 1}, {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x8F\xAA", 2}};
  for (const Character& character : characters) {
    for (std::size_t before = 0; before <= 14; ++before) {
      for (std::size_t after = 0; after <= 8; ++after) {
        const std::string cell =
            std::string(before, 'x') + std::string(character.bytes) + std::string(after, 'y');
        SCOPED_TRACE(cell);
        EXPECT_EQ(utf16Length(cell), before + character.units + after);
      }
    }
  }
}

TEST(NumericCellTest, AcceptsEmptyIntegersHexAndDecimalNumbersOnly) {
  struct Case {
    std::string_view cell;
    bool numeric;
  };
  constexpr Case cases[] = {
      {"", true},        {"0", true},      {"12", true},        {"-3", true},    {"+7", true},
      {"0x1F", true},    {"0XaB", true},   {"-0x10", true},     {"1.5", true},   {"-3.5e2", true},
      {"2E-3", true},    {".5", true},     {"5.", true},        {"1e+10", true}, {"007", true},
      {"abc", false},    {"1.2.3", false}, {"12abc", false},    {"0x", false},   {"0xG", false},
      {"0x1.5", false},  {"+", false},     {"-", false},        {".", false},    {"e5", false},
      {"1e", false},     {"1e+", false},   {" 12", false},      {"12 ", false},  {"nan", false},
      {"inf", false},    {"NaN", false},   {"Infinity", false}, {"1,5", false},  {"--1", false},
      {"n.v.t.", false}, {"#####", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(isNumericCell(c.cell), c.numeric);
  }
}

}  // namespace
}  // namespace report
