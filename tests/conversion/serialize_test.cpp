#include "conversion/serialize.h"

#include <string>

#include <gtest/gtest.h>

namespace conversion {
namespace {

TEST(SerializeRowsTest, JoinsFieldsWithTabsAndRowsWithLineFeeds) {
  EXPECT_EQ(serializeRows(Rows{}), "");
  EXPECT_EQ(serializeRows(Rows{{"a", "b"}}), "a\tb");
  EXPECT_EQ(serializeRows(Rows{{"a", "", "c"}, {"d", "e"}, {"", ""}}), "a\t\tc\nd\te\n\t");
}

TEST(SerializeRowsTest, HandsOnLargeTextsInPiecesThatJoinUp) {
  const Rows rows(30'000, Row{"field", "vald\xC3\xA9"});
  std::string joined;
  int pieces = 0;
  serializeRows(
      rows.size(), [&rows](std::size_t i, Row&) -> const Row& { return rows[i]; },
      [&](std::string_view piece) {
        joined += piece;
        ++pieces;
      });
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(joined.size(), 30'000u * 13 - 1);
  EXPECT_EQ(joined, serializeRows(rows));
  EXPECT_EQ(joined.substr(0, 26), "field\tvald\xC3\xA9\nfield\tvald\xC3\xA9\n");
}

}  // namespace
}  // namespace conversion
