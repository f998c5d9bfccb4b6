#include "app/press/marks.h"

void Marks::add(std::size_t row, std::size_t line, std::uint64_t offset) {
  if (row % m_interval != 0) return;
  if (m_marks.size() == maxMarks) {  // every other mark goes, and marks come half as often
    for (std::size_t i = 0; i < maxMarks / 2; ++i) m_marks[i] = m_marks[2 * i];
    m_marks.resize(maxMarks / 2);
    m_interval *= 2;
    if (row % m_interval != 0) return;
  }
  m_marks.push_back({row, line, offset});
}
