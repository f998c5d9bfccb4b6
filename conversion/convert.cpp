#include "conversion/convert.h"

#include "conversion/filter.h"
#include "conversion/locate.h"
#include "conversion/parse.h"
#include "conversion/patch.h"
#include "conversion/serialize.h"
#include "conversion/utf8.h"

namespace conversion {

Conversion convertExport(std::string_view text) {
  checkUtf8(text);
  Conversion result{parseRows(text), {}};
  Rows& rows = result.rows;
  const Columns columns = findColumns(rows);
  const std::size_t firstDataRow = dropRows(rows, findFirstRow(rows), columns);
  patchRows(rows, firstDataRow, columns);
  result.output = serializeRows(rows);
  return result;
}

}  // namespace conversion
