#include "conversion/convert.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "conversion/serialize.h"
#include "tests/reference/reference.h"

namespace conversion {
namespace {

using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

std::string readFixture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(KORVEX_TEST_DATA) / name;
  std::string text(std::filesystem::file_size(path), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_TRUE(in) << path;
  return text;
}

// The text of a conversion's rows, as the output file gets it, the input read in chunks of
// `chunk` bytes.
std::string outputOf(std::string_view input, std::size_t chunk = base::LineReader::defaultChunk) {
  std::string text;
  ExportWriter writer([&text](std::string_view piece) { text += piece; });
  base::LineReader lines(base::readText(input), chunk);
  convertLines(lines, [&writer](const base::LineRow& row) { writer.add(row); });
  writer.finish();
  return text;
}

// What a conversion of `input` ends with: its output, or its error's message.
template <typename Convert>
std::string outcomeOf(const Convert& convert) {
  try {
    return "output: " + convert();
  } catch (const std::exception& e) {
    return "error: " + std::string(e.what());
  }
}

// An identifier line naming the customer, employee and type columns 1, 2 and 3.
const std::string ids =
    "branch\tqel_ce_kassaenentree_covidscherm_klantklant\t"
    "qel_ce_kassaenentree_covidscherm_medewerker\tqel_ce_kassaenentree_covidscherm_typescherm\t\n";

TEST(ConvertExportTest, ConvertsTheFixtureExport) {
  EXPECT_EQ(outputOf(readFixture("export.tsv")), readFixture("export-converted.tsv"));
}

TEST(ConvertExportTest, FollowsTheExportRules) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"final line feed: the empty last row is dropped, no line feed is written",
       ids + "Filiaalnaam\tx\t\t\t\na\t\t\tNidrac\t\n",
       ids.substr(0, ids.size() - 2) + "\nFiliaalnaam\tx\t\t\na\tNidrac (staand)\tn.v.t.\tNidrac"},
      {"without a header every row, the identifier line too, is a data row",
       ids + "a\t\t\tNidrac\t\nb\tv\t\t\t", "a\tNidrac (staand)\tn.v.t.\tNidrac"},
      {"without a header, a final line feed is no error", ids + "a\t\t\t\t\n",
       "a\tn.v.t.\tn.v.t.\t"},
      {"one word and a tab is a short row; three fields keep two",
       ids + "word\t\nA\tB\tC\nFiliaalnaam\tx\t\t\t",
       ids.substr(0, ids.size() - 2) + "\nA\tB\nFiliaalnaam\tx\t\t"},
      {"stale n.v.t. marks are patched again; true ones are dropped",
       ids + "Filiaalnaam\tx\t\t\t\na\tn.v.t.\tn.v.t.\tNidrac\t\nb\tn.v.t.\tn.v.t.\tn.v.t.\t",
       ids.substr(0, ids.size() - 2) + "\nFiliaalnaam\tx\t\t\na\tNidrac (staand)\tn.v.t.\tNidrac"},
      {"short rows above the header do not shield the first data rows",
       ids + "note\t\nFiliaalnaam\t\nfilled\tv\tv\tNidrac\t\nempty\t\t\tNidrac\t",
       ids.substr(0, ids.size() - 2) + "\nempty\tNidrac (staand)\tn.v.t.\tNidrac"},
      {"empty lines in the preamble are passed over", ids + "\n\nFiliaalnaam\tx\t\t\t\na\t\t\t\t",
       ids.substr(0, ids.size() - 2) + "\nFiliaalnaam\tx\t\t\na\tn.v.t.\tn.v.t.\t"},
      {"nothing left: empty output", ids + "a\tv\t\t\t", ""},
      {"columns in another order: the employee column first, the customer column last",
       "qel_ce_kassaenentree_covidscherm_medewerker\tbranch\t"
       "qel_ce_kassaenentree_covidscherm_typescherm\tqel_ce_kassaenentree_covidscherm_klantklant"
       "\t\n\tb\tPan Ostem\t\t\n",
       "Pan Oston\tb\tPan Ostem\tn.v.t."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputOf(c.input), c.output);
  }
}

TEST(ConvertExportTest, CarriesOddButValidBytesThrough) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"NUL bytes inside fields are text", ids + "a\0b\t\t\tNi\0drac\t\n"s,
       "a\0b\t#####\t#####\tNi\0drac"s},
      // The carriage return of a CR LF line end belongs to the discarded last field.
      {"CR LF line ends",
       "branch\tqel_ce_kassaenentree_covidscherm_klantklant\t"
       "qel_ce_kassaenentree_covidscherm_medewerker\tqel_ce_kassaenentree_covidscherm_typescherm"
       "\t\r\nFiliaalnaam\tx\t\t\t\r\na\t\t\tNidrac\t\r\n",
       ids.substr(0, ids.size() - 2) + "\nFiliaalnaam\tx\t\t\na\tNidrac (staand)\tn.v.t.\tNidrac"},
      {"a byte-order mark stays with the first field",
       "\xEF\xBB\xBF" + ids + "Filiaalnaam\tx\t\t\t\n",
       "\xEF\xBB\xBF" + ids.substr(0, ids.size() - 2) + "\nFiliaalnaam\tx\t\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputOf(c.input), c.output);
  }
}

TEST(ConvertExportTest, EndsWithAnErrorThatSaysWhatAndWhere) {
  struct Case {
    const char* name;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"missing identifier", "branch\tqel_ce_kassaenentree_covidscherm_klantklant\t\n",
       "column \"qel_ce_kassaenentree_covidscherm_medewerker\" not found in line 1"},
      {"empty file", "",
       "column \"qel_ce_kassaenentree_covidscherm_klantklant\" not found in line 1"},
      {"a byte-order mark on a needed identifier",
       "\xEF\xBB\xBFqel_ce_kassaenentree_covidscherm_klantklant\t\n",
       "column \"qel_ce_kassaenentree_covidscherm_klantklant\" not found in line 1"},
      {"invalid UTF-8", ids + "Filiaalnaam\tx\t\na\t\xE9t\xE9\t\t\t\t",
       "line 3: invalid UTF-8 at byte 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { (void)outputOf(c.input); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }

  // A fault of the text comes first, wherever it stands; the rules' faults are told only once
  // the whole text has been read.
  std::string large = ids;
  for (int i = 0; i < 100'000; ++i) large += "filled\tv\tv\tNidrac\t\n";  // 1.9 MB
  EXPECT_THAT([&] { (void)outputOf(large + "short\t\t\n\xFF"); },
              ThrowsMessage<std::runtime_error>(StrEq("line 100003: invalid UTF-8 at byte 1")));
  EXPECT_THAT([&] { (void)outputOf(large + "short\t\t\n"); },
              ThrowsMessage<std::out_of_range>(StartsWith("line 100002: no field 3")));
  // The reference, which words its errors itself, finds the same line and byte.
  for (const std::string& input : {large + "short\t\t\n\xFF", large + "short\t\t\n"}) {
    EXPECT_EQ(outcomeOf([&] { return outputOf(input); }),
              outcomeOf([&] { return reference::serialize(reference::convert(input)); }));
  }

  // Line numbers count every input line, the empty and the dropped ones too.
  EXPECT_THAT([&] { (void)outputOf(ids + "\nFiliaalnaam\tx\t\nok\t\t\t\t\nshort\t\t\t"); },
              ThrowsMessage<std::out_of_range>(
                  StrEq("line 5: no field 4 for column "
                        "\"qel_ce_kassaenentree_covidscherm_typescherm\" (the row has 3 fields)")));
}

}  // namespace
}  // namespace conversion

namespace conversion {
namespace {

// Chunk boundaries are where a stream goes wrong: a line, a tab or a character split between
// two reads, a last line without a line feed, a header beyond the first chunk (read twice),
// positions counted across chunks. Every chunk size from one byte up gives the reference's
// outcome.
TEST(ConvertLinesTest, GivesTheReferenceOutcomeWhateverTheChunks) {
  using namespace std::string_literals;
  const std::string inputs[] = {
      readFixture("export.tsv"),
      readFixture("wide-export.tsv").substr(0, 3000),
      ids + "Filiaalnaam\tx\t\t\t\na\t\t\tNidrac\t\nb\t\t\tK\xC3\xA9\xF0\x9F\x98\x80\t",
      ids + "a\t\t\tNidrac\t\nb\t\t\tPan Ostem\t\n",      // no header: all rows are data rows
      ids + "\n\nFiliaalnaam\tx\t\t\t\nshort\t\t\n",      // a short data row at the end
      ids + "Filiaalnaam\tx\t\t\t\na\t\t\t\t\xE9",        // invalid UTF-8 in the last byte
      ids + "Filiaalnaam\tx\t\na\t\xF0\x9F\x98\t\t\t\t",  // a character cut short
      "branch\tother\t\n\xFF\n",                          // no column, then bad text
      ""s,
  };
  for (const std::string& input : inputs) {
    const std::string expected =
        outcomeOf([&] { return reference::serialize(reference::convert(input)); });
    for (std::size_t chunk = 1; chunk <= 130; ++chunk) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", input " << input.substr(0, 60));
      ASSERT_EQ(outcomeOf([&] { return outputOf(input, chunk); }), expected);
    }
  }
}

}  // namespace
}  // namespace conversion
