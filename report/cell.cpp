#include "report/cell.h"

#include <algorithm>

namespace report {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Consumes the longest run of characters of `pred` from the front of `text`; returns its length.
template <typename Pred>
std::size_t consume(std::string_view& text, Pred pred) {
  std::size_t n = 0;
  while (n < text.size() && pred(text[n])) ++n;
  text.remove_prefix(n);
  return n;
}

// Compared one by one: a string search would be a library call per cell. BM_ReportTable/1000000:
// 489 ms, against 532 with std::string_view::find (median of 3, alternating); for the whole run
// see line_cells.h.
bool consumeOne(std::string_view& text, std::string_view choices) {
  if (text.empty() || std::ranges::none_of(choices, [&](char c) { return c == text.front(); })) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::size_t utf16Length(std::string_view cell) {
  std::size_t length = 0;
  for (const char c : cell) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) length += byte >= 0xF0 ? 2 : 1;  // a lead or ASCII byte
  }
  return length;
}

bool isNumericCell(std::string_view cell) {
  if (cell.empty()) return true;
  std::string_view rest = cell;
  consumeOne(rest, "+-");

  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    rest.remove_prefix(2);
    return consume(rest, isHexDigit) > 0 && rest.empty();
  }

  std::size_t digits = consume(rest, isDigit);
  if (consumeOne(rest, ".")) digits += consume(rest, isDigit);
  if (digits == 0) return false;  // a sign or a point alone
  if (consumeOne(rest, "eE")) {
    consumeOne(rest, "+-");
    if (consume(rest, isDigit) == 0) return false;
  }
  return rest.empty();
}

}  // namespace report
