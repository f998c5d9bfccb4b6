#pragma once
// The second pass of a press: the input read again, checked against the first pass, and its
// table written.

#include <cstddef>

#include "app/press/converted.h"
#include "base/pool.h"
#include "base/rows.h"

/// Writes the table of `converted` to `out`, as report::Table::Writer does, from the input
/// converted again: in blocks of rows from their marks, on the threads of `pool`, each block's
/// lines written once the block before it is. Every chunk of the input is checked against the first
/// pass's checksum before a byte of it is used, and every row against the table's measures
/// before it is written, so what goes to `out` is the table of the version the first pass
/// converted, whole or a part of it in order.
///
/// Throws base::SourceChanged where the input is no longer that version (bytes that differ,
/// an early end, a row that does not fit), a Reason or std::system_error where it cannot be
/// read, and what `out` throws; every thread has ended by then.
/// Blocks are of about `blockBytes` bytes of lines; a block larger than that, of the few marks
/// apart, goes out in pieces of that size.
void secondPass(const Converted& converted, const base::TextSink& out, base::Pool& pool,
                std::size_t blockBytes = std::size_t{1} << 20);
