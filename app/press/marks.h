#pragma once
// Where some of an export's kept rows begin, so that parts of its table can be written at once.

#include <cstddef>
#include <cstdint>
#include <vector>

/// Marks of kept rows a few apart, every interval() rows from the first: at most 1,024,
/// however many rows, so a table's marks take 24 KiB at the most.
class Marks {
 public:
  /// Where kept row `row`'s line begins: line `line`, at byte `offset` of the input.
  struct Mark {
    std::size_t row;
    std::size_t line;
    std::uint64_t offset;
  };

  /// Marks `row` at `line` and `offset`, where it is one of those kept.
  void add(std::size_t row, std::size_t line, std::uint64_t offset);
  const std::vector<Mark>& marks() const { return m_marks; }
  std::size_t interval() const { return m_interval; }

 private:
  static constexpr std::size_t maxMarks = 1024;
  std::vector<Mark> m_marks;
  std::size_t m_interval = 256;
};
