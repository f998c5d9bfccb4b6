#include "conversion/serialize.h"

#include <cstddef>

#include "conversion/constants.h"

namespace conversion {
namespace {

// Passes `count` rows, each appended to a piece by append(index, piece), to `sink` in pieces
// of about 64 KiB: few enough calls for a large export, small enough to stay in cache.
template <typename Append>
void serializeInPieces(std::size_t count, const Append& append, const base::TextSink& sink) {
  constexpr std::size_t pieceSize = std::size_t{1} << 16;
  std::string piece;
  piece.reserve(2 * pieceSize);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) piece += base::lineSeparator;
    append(i, piece);
    if (piece.size() >= pieceSize) {
      sink(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) sink(piece);
}

}  // namespace

void appendRow(std::string& text, const base::Row& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += base::fieldSeparator;
    text += row[i];
  }
}

void serializeRows(const Conversion& rows, const base::TextSink& sink) {
  base::Row scratch;
  serializeInPieces(
      rows.size(), [&](std::size_t i, std::string& piece) { rows.appendText(i, piece, scratch); },
      sink);
}

std::string serializeRows(const base::Rows& rows) {
  std::string text;
  serializeInPieces(
      rows.size(), [&rows](std::size_t i, std::string& piece) { appendRow(piece, rows[i]); },
      [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace conversion
