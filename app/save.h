#pragma once
// The save stage: the one writer of the output file.

#include <memory>

#include <QString>

#include "app/stage.h"
#include "conversion/convert.h"

class Console;
class Export;

/// Saves converted exports to the output, one at a time, on a thread of its own. A save that
/// waits is replaced by a newer one: only the newer rows would stay in the file, so the older
/// export is let go unwritten. Each failure is one line on the console.
class Saver {
 public:
  Saver(QString path, Console& console);

  /// Saves `exported` once the save under way is done, in place of any save that waits.
  void save(std::shared_ptr<const Export> exported);

  /// Waits until the save under way and any that waits are done.
  void finish() { m_saving.finish(); }

 private:
  struct Slot {
    std::shared_ptr<const Export> waiting;
    bool empty() const { return !waiting; }
    std::shared_ptr<const Export> take() { return std::move(waiting); }
  };

  void write(const Export& exported) const;

  const QString m_path;
  Console& m_console;
  Stage<Slot> m_saving;  // last: finishes its work while the members it uses exist
};

/// Writes the rows that `rows` kept to the file at `path`, which is replaced only once every
/// byte is written and synced: a failed save leaves the earlier file as it was, and no
/// temporary file. On Linux the new file gets the old one's permissions: its mode, and its
/// access control list or none; on Windows, where another program may hold the output for a
/// moment, the replacing is tried again for a while (save_windows.cpp). Throws a Reason
/// (app/failure.h), and refuses to replace anything but a regular file.
void saveOutput(const QString& path, const conversion::Conversion& rows);
