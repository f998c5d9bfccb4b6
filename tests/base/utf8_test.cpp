#include "base/utf8.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

// Text is skipped eight bytes at a time up to the first byte of a run that is not ASCII, and
// again to the run's end: every kind of character and fault is tried at every place in a word.

TEST(FindInvalidUtf8Test, AcceptsEveryKindOfCharacterAnywhere) {
  for (const std::string_view character :
       {"\xC3\xB6", "\xE2\x82\xAC", "\xF0\x9F\x8F\xAA", "\xF4\x8F\xBF\xBF", "\xC3\xB6\xC3\xB6"}) {
    for (std::size_t at = 0; at <= 17; ++at) {
      const std::string text = "first\n" + std::string(at, 'a') + std::string(character) + "b\t";
      SCOPED_TRACE(text);
      EXPECT_EQ(findInvalidUtf8(text), std::nullopt);
    }
  }
}

TEST(FindInvalidUtf8Test, FindsTheFirstFault) {
  for (const std::string_view fault : {
           "\xFF",              // never in UTF-8
           "\x80",              // a continuation byte without a lead
           "\xC3",              // a lead without its continuation
           "\xE2\x82",          // cut short
           "\xC0\xAF",          // an overlong form of '/'
           "\xED\xA0\x80",      // a surrogate
           "\xF4\x90\x80\x80",  // beyond U+10FFFF
       }) {
    for (std::size_t at = 0; at <= 17; ++at) {
      // A valid character first, in the same run of other bytes or apart from it.
      for (const std::string_view before : {"", "\xC3\xB6", "\xC3\xB6x"}) {
        const std::string text =
            "first\n" + std::string(at, 'a') + std::string(before) + std::string(fault) + "b\t\xFF";
        SCOPED_TRACE(text);
        EXPECT_EQ(findInvalidUtf8(text), 6 + at + before.size());
      }
    }
  }
}

TEST(FindInvalidUtf8Test, FindsFaultsAtTheEndsAndAcrossLines) {
  EXPECT_EQ(findInvalidUtf8("caf\xC3\xA9 \xF0\x9F\x8F\xAA\t\n"), std::nullopt);
  EXPECT_EQ(findInvalidUtf8(""), std::nullopt);
  struct Case {
    std::string_view text;
    std::size_t offset;
  };
  const Case cases[] = {
      {"\xFF", 0},
      {"ab\ncd\nef\xC3", 8},          // cut at the very end
      {"a\n\xC3\xA9xy\xE2\x82z", 6},  // cut in the middle
      {"\xC0\xAF", 0},                // overlong
      {"x\xED\xA0\x80", 1},           // surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(findInvalidUtf8(c.text), c.offset);
  }
}

}  // namespace
}  // namespace base
