#include "conversion/serialize.h"

#include "conversion/constants.h"

namespace conversion {

void appendRow(std::string& text, const Row& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += fieldSeparator;
    text += row[i];
  }
}

void serializeRows(std::size_t count, const RowAt& rowAt, const TextSink& sink) {
  constexpr std::size_t pieceSize = std::size_t{1} << 16;
  std::string piece;
  piece.reserve(2 * pieceSize);
  Row scratch;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) piece += lineSeparator;
    appendRow(piece, rowAt(i, scratch));
    if (piece.size() >= pieceSize) {
      sink(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) sink(piece);
}

std::string serializeRows(const Rows& rows) {
  std::string text;
  serializeRows(
      rows.size(), [&rows](std::size_t i, Row&) -> const Row& { return rows[i]; },
      [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace conversion
