#include "base/utf8.h"

#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace base {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Text is skipped eight bytes at a time up to the first byte of a run that is not ASCII, and
// again to the run's end: every kind of character and fault is tried at every place in a word.

TEST(CheckUtf8Test, AcceptsEveryKindOfCharacterAnywhere) {
  for (const std::string_view character :
       {"\xC3\xB6", "\xE2\x82\xAC", "\xF0\x9F\x8F\xAA", "\xF4\x8F\xBF\xBF", "\xC3\xB6\xC3\xB6"}) {
    for (std::size_t at = 0; at <= 17; ++at) {
      const std::string text = "first\n" + std::string(at, 'a') + std::string(character) + "b\t";
      SCOPED_TRACE(text);
      EXPECT_NO_THROW(checkUtf8(text));
    }
  }
}

TEST(CheckUtf8Test, NamesTheLineAndByteOfTheFirstFault) {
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
        const std::string message =
            "line 2: invalid UTF-8 at byte " + std::to_string(at + before.size() + 1);
        EXPECT_THAT([&] { checkUtf8(text); }, ThrowsMessage<std::runtime_error>(StrEq(message)));
      }
    }
  }
}

}  // namespace
}  // namespace base
