#pragma once
// A converted export: what the save writes and the console prints.

#include <utility>

#include "app/input.h"
#include "conversion/convert.h"

/// The text of an input and the rows its conversion kept, which are views of that text. Made
/// on the window's thread, then shared by the save and the console, each of which lets go of
/// it when done with it: an export lives as long as the later of the two needs it.
class Export {
 public:
  /// Converts `input`, which the export keeps. Throws the conversion's errors.
  explicit Export(InputText input)
      : m_input(std::move(input)), m_conversion(conversion::convertExport(m_input.text())) {}

  const conversion::Conversion& conversion() const { return m_conversion; }

 private:
  InputText m_input;
  conversion::Conversion m_conversion;  // views of m_input: declared after it
};
