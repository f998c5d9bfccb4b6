#include "base/lines.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/line_reader.h"

namespace base {
namespace {

using Rows = std::vector<Row>;

// Returns every line of `text` as parseRow cuts it.
Rows parseRows(std::string_view text) {
  Rows rows;
  for (std::size_t start = 0; start != text.npos;)
    parseRow(nextLine(text, start), rows.emplace_back());
  return rows;
}

TEST(ParseRowsTest, CutsLinesAndFieldsAndDiscardsTheLastField) {
  struct Case {
    std::string_view text;
    Rows rows;
  };
  const Case cases[] = {
      {"", {{}}},
      {"a", {{}}},
      {"a\t", {{"a"}}},
      {"a\tb", {{"a"}}},
      {"a\tb\tc", {{"a", "b"}}},
      {"a\tb\t", {{"a", "b"}}},
      {"\t\t", {{"", ""}}},
      {"a\tb\n", {{"a"}, {}}},  // a final line feed gives an empty last row
      {"a\tb\n\nc\td\te", {{"a"}, {}, {"c", "d"}}},
      {"a\r\tb\r\n", {{"a\r"}, {}}},  // carriage returns are ordinary text
      {"\n\n", {{}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(parseRows(c.text), c.rows);
  }
}

TEST(ParseRowsTest, FieldsViewTheInputText) {
  const std::string text = "alpha\tbeta\tgamma\n";
  const Rows rows = parseRows(text);
  ASSERT_EQ(rows.front().size(), 2u);
  EXPECT_EQ(rows.front()[1].data(), text.data() + 6);
}

TEST(ParseRowTest, ReplacesTheFieldsOfAReusedRow) {
  Row row = {"old", "fields", "here"};
  parseRow("a\tb\t", row);
  EXPECT_EQ(row, (Row{"a", "b"}));
  parseRow("", row);
  EXPECT_TRUE(row.empty());
}

TEST(ParseRowTest, FindsTabsAtEveryPlaceOfALongLine) {
  // Tabs are marked 64 bytes at a time, eight bytes to a word: tabs on both sides of every
  // boundary, a run of tabs, and lines that end inside a word and on a boundary.
  std::string line(200, 'x');
  const std::size_t tabs[] = {0, 7, 8, 9, 62, 63, 64, 65, 100, 101, 102, 127, 128, 191, 192, 199};
  for (const std::size_t tab : tabs) line[tab] = '\t';
  for (const std::size_t size : {199u, 200u, 128u, 130u, 64u, 63u}) {
    SCOPED_TRACE(size);
    const std::string_view text = std::string_view(line).substr(0, size);
    Row expected;
    std::size_t start = 0;
    for (const std::size_t tab : tabs) {
      if (tab >= size) break;
      expected.push_back(text.substr(start, tab - start));
      start = tab + 1;
    }
    Row row;
    parseRow(text, row);
    EXPECT_EQ(row, expected);
  }
}

TEST(ParseRowTest, StopsAfterTheFieldsAskedFor) {
  Row row;
  const std::string_view line = "a\tb\tc\td\te\tf\tg\th\ti\tj\t";  // tabs past the first 8 bytes
  for (std::size_t limit : {0u, 1u, 2u, 7u, 10u, 11u}) {
    SCOPED_TRACE(limit);
    parseRow(line, row, limit);
    EXPECT_EQ(row.size(), std::min<std::size_t>(limit, 10));
    if (!row.empty()) {
      EXPECT_EQ(row.back(), line.substr(2 * (row.size() - 1), 1));
    }
  }
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// The lines as nextLine cuts the whole text.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start != text.npos;) lines.emplace_back(nextLine(text, start));
  return lines;
}

std::vector<std::string> readLines(LineReader& reader) {
  std::vector<std::string> lines;
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderTest, GivesTheLinesOfTheWholeTextWhateverTheChunks) {
  const std::string texts[] = {
      "",       "\n",       "a",         "a\n",
      "ab\ncd", "ab\ncd\n", "\n\nx\n\n", "one long line, longer than any chunk\nand a short one\n"};
  for (const std::string& text : texts) {
    for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", text \"" << text << '"');
      LineReader reader(readText(text), chunk);
      EXPECT_EQ(readLines(reader), linesOf(text));
      EXPECT_EQ(reader.linesGiven(), linesOf(text).size());
      std::string_view line;
      EXPECT_FALSE(reader.next(line));  // and stays ended
      // Again from the start, after all was read or after one line.
      reader.rewind();
      EXPECT_EQ(readLines(reader), linesOf(text));
      reader.rewind();
      ASSERT_TRUE(reader.next(line));
      reader.rewind();
      EXPECT_EQ(readLines(reader), linesOf(text));
    }
  }
}

TEST(LineReaderTest, ReadsTheSourceInChunksAndHoldsOneLineBeyondThem) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + '\n';
  const std::string wide(10'000, 'w');
  text += wide;
  std::size_t reads = 0;
  std::size_t largest = 0;
  LineReader reader(
      [&](std::uint64_t offset, char* to, std::size_t size) {
        ++reads;
        largest = std::max(largest, size);
        return readText(text)(offset, to, size);
      },
      64);
  const std::vector<std::string> lines = readLines(reader);
  EXPECT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines.back(), wide);
  EXPECT_EQ(largest, 64u);
  EXPECT_LE(reads, text.size() / 64 + 2);  // every byte read once
}

}  // namespace
}  // namespace base

namespace base {
namespace {

TEST(LineReaderTest, TellsWhereEachLineBeginsAndStartsAnywhere) {
  const std::string text = "ab\n\ncde\nf";
  const std::uint64_t begins[] = {0, 3, 4, 8};
  for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
    SCOPED_TRACE(testing::Message() << "chunk " << chunk);
    LineReader reader(readText(text), chunk);
    std::string_view line;
    for (const std::uint64_t begin : begins) {
      ASSERT_TRUE(reader.next(line));
      EXPECT_EQ(reader.lastLineOffset(), begin);
    }
    LineReader fromThird(readText(text), chunk, 4);
    EXPECT_EQ(readLines(fromThird), (std::vector<std::string>{"cde", "f"}));
    fromThird.rewind();
    ASSERT_TRUE(fromThird.next(line));
    EXPECT_EQ(line, "cde");
    EXPECT_EQ(fromThird.lastLineOffset(), 4u);
  }
}

// Every read begins and ends where a chunk does (the last one at the source's end), wherever
// the lines start: a reader that checks whole chunks then reads each once.
TEST(LineReaderTest, ReadsWholeChunks) {
  const std::string text = "ab\n\ncde\nfghijk\tl\n";
  for (std::size_t chunk = 1; chunk <= 5; ++chunk) {
    for (std::uint64_t start = 0; start <= text.size(); ++start) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", from " << start);
      bool whole = true;
      const ReadAt source = readText(text);
      LineReader reader(
          [&](std::uint64_t offset, char* to, std::size_t size) {
            const std::size_t got = source(offset, to, size);
            const std::uint64_t end = offset + got;
            whole = whole && (got == 0 || (offset % chunk == 0 &&
                                           (end % chunk == 0 || end == text.size())));
            return got;
          },
          chunk, start);
      std::string joined;
      for (std::string_view line; reader.next(line);) joined.append(line).append("\n");
      EXPECT_EQ(joined, text.substr(start) + "\n");
      EXPECT_TRUE(whole);
    }
  }
}

}  // namespace
}  // namespace base
