#include "conversion/serialize.h"

#include <string>

#include <gtest/gtest.h>

#include "conversion/constants.h"
#include "conversion/convert.h"

namespace conversion {
namespace {

TEST(SerializeRowsTest, JoinsFieldsWithTabsAndRowsWithLineFeeds) {
  EXPECT_EQ(serializeRows(base::Rows{}), "");
  EXPECT_EQ(serializeRows(base::Rows{{"a", "b"}}), "a\tb");
  EXPECT_EQ(serializeRows(base::Rows{{"a", "", "c"}, {"d", "e"}, {"", ""}}), "a\t\tc\nd\te\n\t");
}

TEST(SerializeRowsTest, HandsOnLargeConversionsInPiecesThatJoinUp) {
  std::string input = "id\t" + std::string(customerScreenId) + '\t' +
                      std::string(employeeScreenId) + '\t' + std::string(screenTypeId) + "\t\n";
  for (int i = 0; i < 30'000; ++i) input += "vald\xC3\xA9\t\t\tNidrac\t\n";
  const Conversion conversion = convertExport(input);

  std::string joined;
  int pieces = 0;
  serializeRows(conversion, [&](std::string_view piece) {
    joined += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 1);
  const std::string line = "vald\xC3\xA9\tNidrac (staand)\tn.v.t.\tNidrac";
  EXPECT_EQ(joined.size(), 30'000 * (line.size() + 1) - 1);
  EXPECT_EQ(joined.substr(0, 2 * line.size() + 2), line + '\n' + line + '\n');

  // The same text as the rows joined field by field.
  base::Rows rows;
  base::Row scratch;
  for (std::size_t i = 0; i < conversion.size(); ++i) rows.push_back(conversion.rowAt(i, scratch));
  EXPECT_EQ(joined, serializeRows(rows));
}

}  // namespace
}  // namespace conversion
