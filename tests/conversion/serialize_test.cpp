/*
 * Checks how converted rows become output text, first one row at a time, then as a stream. The
 * table hands appendRow single lines with up to two replacements, each a zero-based field index
 * and its new text. The stream test sends a large input through LineReader, convertLines and
 * ExportWriter, joins the pieces handed on, and compares them with the reference's result.
 */
#include "conversion/serialize.h"

#include <string>

#include <gtest/gtest.h>

#include "conversion/constants.h"
#include "conversion/convert.h"
#include "tests/reference/reference.h"

namespace conversion {
namespace {

TEST(AppendRowTest, JoinsTheFieldsWithReplacementsInPlace) {
  struct Case {
    const char* name;
    base::LineRow row;
    std::string_view text;
  };
  const Case cases[] = {
      {"no fields", {"no tab"}, ""},
      {"the text after the last tab is dropped", {"a\t\tc\td"}, "a\t\tc"},
      {"two fields replaced", {"a\tb\tc\td\t", {{{1, "B"}, {2, "C"}}}}, "a\tB\tC\td"},
      {"in either order", {"a\tb\tc\td\t", {{{2, "C"}, {0, "A"}}}}, "A\tb\tC\td"},
      {"the last field replaced", {"a\tb\tc", {{{1, "B"}, {0, "A"}}}}, "A\tB"},
      {"one field twice: the later wins", {"a\tb\t", {{{0, "x"}, {0, "y"}}}}, "y\tb"},
      {"a field the line lacks", {"a\tb\t", {{{5, "x"}, {1, "B"}}}}, "a\tB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text already in the buffer must survive, since rows are added to what is there.
    std::string text = "before|";
    appendRow(text, c.row);
    EXPECT_EQ(text, "before|" + std::string(c.text));
  }
}

TEST(ExportWriterTest, HandsOnLargeConversionsInPiecesThatJoinUp) {
  std::string input = "id\t" + std::string(customerScreenId) + '\t' +
                      std::string(employeeScreenId) + '\t' + std::string(screenTypeId) + "\t\n";
  // No header follows the identifier line, so that line is a data row too; its customer and
  // employee fields are not empty, which drops it and leaves exactly these 30,000 rows.
  for (int i = 0; i < 30'000; ++i) input += "vald\xC3\xA9\t\t\tNidrac\t\n";
  std::string joined;
  int pieces = 0;
  ExportWriter writer([&](std::string_view piece) {
    joined += piece;
    ++pieces;
  });
  base::LineReader lines(base::readText(input));
  convertLines(lines, [&writer](const base::LineRow& row) { writer.add(row); });
  writer.finish();
  EXPECT_GT(pieces, 1);
  const std::string line = "vald\xC3\xA9\tNidrac (staand)\tn.v.t.\tNidrac";
  // Line feeds stand only between rows, hence the one byte less: a line is 36 bytes, so 30,000 *
  // 37 - 1 = 1,109,999.
  EXPECT_EQ(joined.size(), 30'000 * (line.size() + 1) - 1);
  EXPECT_EQ(joined.substr(0, 2 * line.size() + 2), line + '\n' + line + '\n');
  EXPECT_EQ(joined, reference::serialize(reference::convert(input)));
}

}  // namespace
}  // namespace conversion
