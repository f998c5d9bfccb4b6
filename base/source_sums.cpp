#include "base/source_sums.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

#define XXH_INLINE_ALL  // the header alone, on every target: no library to link or ship
#include <xxhash.h>

namespace base {

namespace {

// The checksums are keyed with a secret of this process's own, drawn from the system's random
// bytes when it first sums. Under XXH3's public default secret anyone may build two exports of
// one size whose chunks have the same sums (a chunk whose bytes match the secret's in two of
// its lanes, and two bytes moved between them), and a table would print the other version:
// unseen, the secret leaves nothing to aim at. It costs nothing measurable: a whole run of the
// 1M-row export (korvex_bench_run, 11 runs alternating) takes 0.603 s keyed, 0.590 s not, the
// ratio of each pair's wall time 1.00 at the median, of CPU time 1.007.
const unsigned char* processSecret() {
  static const auto secret = [] {
    std::random_device random;
    std::array<std::uint32_t, 8> seed{};
    for (std::uint32_t& word : seed) word = random();
    std::array<unsigned char, XXH3_SECRET_DEFAULT_SIZE> bytes{};
    XXH3_generateSecret(bytes.data(), bytes.size(), seed.data(), sizeof seed);
    return bytes;
  }();
  return secret.data();
}

// Reads up to `size` bytes of `source` from `offset` on into `to`: all of them unless the
// source ends first. Returns how many.
std::size_t readFully(const ReadAt& source, std::uint64_t offset, char* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = source(offset + done, to + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

std::size_t SummedRead::operator()(std::uint64_t offset, char* to, std::size_t size) {
  const std::size_t chunkBytes = m_sums->m_chunkBytes;
  std::size_t given = 0;
  while (given < size) {
    const std::uint64_t at = offset + given;
    if (m_sums->m_complete && at >= m_sums->m_size) break;
    const std::uint64_t chunk = at / chunkBytes;
    const auto within = static_cast<std::size_t>(at % chunkBytes);
    const std::size_t wanted = std::min(size - given, chunkBytes - within);
    const std::size_t length = readChunk(chunk, within, to + given, wanted);
    if (length <= within) break;  // the source ends before `at`
    given += std::min(wanted, length - within);
    if (length < chunkBytes) break;  // the last chunk
  }
  return given;
}

std::size_t SummedRead::readChunk(std::uint64_t chunk, std::size_t from, char* to,
                                  std::size_t size) {
  const std::size_t chunkBytes = m_sums->m_chunkBytes;
  const std::vector<std::uint64_t>& sums = m_sums->m_sums;
  const bool known = chunk < sums.size();
  if (!known && (m_recorded == nullptr || chunk > sums.size())) {
    // Past what the first read found: it had not reached here, so this is no longer its source.
    throw SourceChanged();
  }
  const std::uint64_t start = chunk * chunkBytes;
  // A known chunk is read to its recorded length, and a longer source is not looked at.
  const std::size_t length =
      known && chunk + 1 == sums.size() && m_sums->m_complete
          ? static_cast<std::size_t>(m_sums->m_size - start)
          : chunkBytes;
  const std::size_t within = std::min(from, length);
  const std::size_t main = std::min(size, length - within);
  const std::size_t rest = length - within - main;
  if (within > 0 || rest > 0) m_scratch.resize(chunkBytes);

  XXH3_state_t state;
  XXH3_64bits_reset_withSecret(&state, processSecret(), XXH3_SECRET_DEFAULT_SIZE);
  std::size_t got = 0;
  // Each part is read only where the one before it was whole, into `to`, or else into the
  // scratch at its place in the chunk.
  const auto part = [&](std::size_t partStart, std::size_t n, char* into) {
    if (n == 0 || got < partStart) return;
    if (into == nullptr) into = m_scratch.data() + partStart;
    const std::size_t read = readFully(m_source, start + partStart, into, n);
    XXH3_64bits_update(&state, into, read);
    got += read;
  };
  part(0, within, nullptr);
  part(within, main, to);
  part(within + main, rest, nullptr);
  const std::uint64_t sum = XXH3_64bits_digest(&state);

  if (known) {
    if (got != length || sum != sums[chunk]) throw SourceChanged();
  } else {
    if (got > 0) m_recorded->m_sums.push_back(sum);
    if (got < chunkBytes) {
      m_recorded->m_complete = true;
      m_recorded->m_size = start + got;
    }
  }
  return got;
}

}  // namespace base
