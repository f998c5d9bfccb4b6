// The two passes of a press in parts on a pool of threads: the first converts, saves and
// measures the input a chunk at a time, the second writes the table a block at a time. Whatever
// the chunk, the block and the threads, they give what one conversion on one thread gives, and
// where the input has faults, the same one.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/press/first_pass.h"
#include "app/press/second_pass.h"
#include "base/line_reader.h"
#include "base/source_sums.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"
#include "report/table.h"

namespace {

// An export with a row above the header row that stays, an empty line, short rows, filled and
// unfilled rows of every screen type, cells of many widths and kinds, a long line, and no line
// feed at its end: `rows` data rows.
std::string sampleExport(std::size_t rows) {
  std::string text =
      "qel_filiaalnaam\tqel_plaats\tqel_ce_kassaenentree_covidscherm_typescherm\t"
      "qel_ce_kassaenentree_covidscherm_klantklant\tqel_ce_kassaenentree_covidscherm_medewerker"
      "\tqel_aantal_kassas\t\n"
      "QEL export\t2021-07-29\t\n\n"
      "Filiaalnaam\tPlaats\tType scherm\tScherm klant\tScherm medewerker\tKassa's\t\n";
  const char* const types[] = {"Koopmans (hangend)", "Nidrac", "Pan Ostem", "", "n.v.t.", "other"};
  for (std::size_t i = 0; i < rows; ++i) {
    switch (i % 7) {
      case 0:
        text += "short\t\n";
        break;
      case 1:
        text += "Noord\tUtrecht\tNidrac\tfilled\t\t7\t\n";
        break;
      case 2:
        text += "Caf\xC3\xA9 " + std::string(i % 53, 'w') + "\tDelft\t" + types[i % 6] +
                "\t\t\t" + std::to_string(i) + "\t\n";
        break;
      default:
        text += std::string("Centrum\tAmsterdam\t") + types[i % 6] + "\tn.v.t.\tn.v.t.\t" +
                (i % 2 ? "x" : "12") + "\t\n";
    }
  }
  return text + "Laatste\tRij\tNidrac\t\t\t" + std::string(3000, '9') + "\t";
}

// What one conversion on one thread makes of `text`, as the first pass made it before it was
// in parts: the export text, the table's measures and the marks, or the fault's words.
struct OneThread {
  std::string saved;
  report::Table table;
  Marks marks;
  std::string fault;

  explicit OneThread(std::string_view text) {
    base::LineReader lines(base::readText(text));
    conversion::ExportWriter writer([this](std::string_view piece) { saved += piece; });
    try {
      conversion::convertLines(lines, [&](const base::LineRow& row) {
        writer.add(row);
        marks.add(table.rows(), lines.linesGiven() - 1, lines.lastLineOffset());
        table.measure(row);
      });
      writer.finish();
    } catch (const std::exception& e) {
      fault = e.what();
    }
  }
};

bool sameMarks(const Marks& a, const Marks& b) {
  return a.interval() == b.interval() &&
         std::equal(a.marks().begin(), a.marks().end(), b.marks().begin(), b.marks().end(),
                    [](const Marks::Mark& x, const Marks::Mark& y) {
                      return x.row == y.row && x.line == y.line && x.offset == y.offset;
                    });
}

// Converts `text` in parts of `chunk` bytes on `pool`; returns the fault's words, or nothing.
std::string convertedInParts(std::string_view text, std::size_t chunk, base::Pool& pool,
                             std::string& saved, std::optional<Conversion>& made) {
  base::SourceSums sums(chunk);
  const base::ReadAt source = base::SummedRead::recording(base::readText(text), sums);
  try {
    made.emplace(convertInParts(
        source, pool, [&](std::string_view piece) { saved += piece; }, chunk));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Whether `text` converted in parts of `chunk` bytes on `pool` is `expected`.
::testing::AssertionResult convertsAsOneThread(std::string_view text, std::size_t chunk,
                                               base::Pool& pool, const OneThread& expected) {
  std::string saved;
  std::optional<Conversion> made;
  if (const std::string fault = convertedInParts(text, chunk, pool, saved, made); !fault.empty()) {
    return ::testing::AssertionFailure() << fault;
  }
  if (saved != expected.saved) return ::testing::AssertionFailure() << "another export text";
  if (!(made->table == expected.table)) return ::testing::AssertionFailure() << "other measures";
  if (!sameMarks(made->marks, expected.marks)) return ::testing::AssertionFailure() << "other marks";
  return ::testing::AssertionSuccess();
}

TEST(ConvertInPartsTest, IsTheOneThreadConversionWhateverTheChunksAndThreads) {
  const std::string text = sampleExport(60);
  const OneThread expected(text);
  ASSERT_EQ(expected.fault, "");
  for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
    base::Pool pool(threads);
    for (std::size_t chunk = 1; chunk <= text.size() + 1; chunk += chunk < 300 ? 1 : 97) {
      ASSERT_TRUE(convertsAsOneThread(text, chunk, pool, expected))
          << "chunks of " << chunk << ", " << threads << " threads";
    }
  }
}

// A fault placed in every chunk in turn, and two at once: the one-thread conversion's words,
// line and byte. Invalid UTF-8 anywhere is told before a rule's fault anywhere else.
TEST(ConvertInPartsTest, TellsTheFaultThatOneThreadTells) {
  const std::string clean = sampleExport(40);
  const std::vector<std::string> faults = {"\xFF", "a\tb\tc\n"};  // not UTF-8; a row too short
  base::Pool pool(4);
  for (const std::size_t chunk : {7u, 64u, 256u}) {
    const std::size_t dataRows = clean.find('\n', clean.find("Filiaalnaam")) + 1;
    for (std::size_t at = dataRows; at < clean.size(); at += chunk / 2 + 1) {
      const std::size_t line = clean.rfind('\n', at) + 1;  // faults go at a line's start
      for (const std::string& fault : faults) {
        std::string text = clean;
        text.insert(line, fault);
        const OneThread expected(text);
        ASSERT_NE(expected.fault, "");
        std::string saved;
        std::optional<Conversion> made;
        ASSERT_EQ(convertedInParts(text, chunk, pool, saved, made), expected.fault)
            << "chunks of " << chunk << ", fault at byte " << line;
        // A rule's fault first, and a later line not UTF-8: the UTF-8 is told.
        text.insert(text.size() - 10, 1, '\xC3');
        ASSERT_EQ(convertedInParts(text, chunk, pool, saved, made), OneThread(text).fault);
      }
    }
  }
  // The identifier line lacks a column: told before any thread converts.
  std::string saved;
  std::optional<Conversion> made;
  const std::string noColumns = "ids\tnone\t\nFiliaalnaam\tx\t\na\tb\t";
  EXPECT_EQ(convertedInParts(noColumns, 4, pool, saved, made), OneThread(noColumns).fault);
}

// The header row far down, below rows kept as they are, and one line longer than many chunks.
TEST(ConvertInPartsTest, HandlesAHeaderFarDownAndALineLongerThanManyChunks) {
  std::string text = sampleExport(0);
  const std::size_t header = text.find("Filiaalnaam");
  std::string above;
  for (int i = 0; i < 300; ++i) above += "boven\t" + std::to_string(i) + "\t\n";
  text.insert(header, above);
  text += "\n" + std::string(100'000, 'L') + "\tNidrac\t\t\t1\t\nEinde\tRij\tNidrac\t\t\t2\t";
  const OneThread expected(text);
  base::Pool pool(3);
  for (const std::size_t chunk : {1u, 100u, 4096u}) {
    EXPECT_TRUE(convertsAsOneThread(text, chunk, pool, expected)) << "chunks of " << chunk;
  }
}

// The table written in blocks of every size, on pools of every size: the one-thread table.
TEST(WriteTableTest, IsTheOneThreadTableWhateverTheBlocksAndThreads) {
  const std::string text = sampleExport(3'000);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("korvex-pass-test-" + std::to_string(std::random_device()()));
  std::ofstream(path, std::ios::binary) << text;
  const OneThread expected(text);
  std::string table;
  {
    report::Table::Writer writer(expected.table, [&](std::string_view piece) { table += piece; });
    base::LineReader lines(base::readText(text));
    conversion::convertLines(lines, [&](const base::LineRow& row) { ASSERT_TRUE(writer.write(row)); });
    writer.finish();
  }
  ASSERT_GT(expected.marks.marks().size(), 5u);  // blocks enough to be in parts

  base::SourceSums sums;
  base::Pool one(1);
  const Conversion conversion = convertInParts(
      base::SummedRead::recording(base::readText(text), sums), one, [](std::string_view) {});
  std::promise<std::string> saved;
  saved.set_value({});
  const Converted exported{QString::fromStdString(path.string()), conversion.plan, conversion.table,
                           conversion.marks, sums, saved.get_future().share()};
  for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
    base::Pool pool(threads);
    for (const std::size_t block : {1u, 2u, 100u, 5'000u, 70'000u, 1u << 20}) {
      std::string written;
      secondPass(exported, [&](std::string_view piece) { written += piece; }, pool, block);
      EXPECT_TRUE(written == table) << threads << " threads, blocks of " << block;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
