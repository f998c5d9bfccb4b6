// What the input does alike on every platform; the rest is input_posix.cpp or
// input_windows.cpp, whichever the build chooses.
#include "app/system/input.h"

#include "base/source_sums.h"

void InputFile::requireUnchanged() {
  if (m_file.size() != m_size || m_file.fileTime(QFileDevice::FileModificationTime) != m_modified) {
    throw base::SourceChanged();
  }
}
