#pragma once
// A stage of a press that runs beside the window: one thread that does one piece of work at a
// time, and a slot where the work that comes meanwhile waits.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "base/pool.h"  // nameThisThread

/// Starts `work` on a new thread. Plain std::thread rather than QThread: a thread that cannot
/// be started is then a std::system_error whose what() names the cause, "cannot start a
/// thread: Resource temporarily unavailable", which the stage that asked turns into its line.
std::thread startThread(std::function<void()> work);


/// One thread that takes work from a slot and does it, one piece at a time, in the order the
/// slot gives. What waits, and what a newer piece replaces, is the slot's business: `Slot` has
/// `bool empty() const`, `Work take()` and the name of the stage's thread, `threadName`, and
/// is changed only through put(). So what a stage holds is what it is doing and what its slot
/// holds, whatever comes.
template <typename Slot>
class Stage {
 public:
  using Work = decltype(std::declval<Slot&>().take());

  /// `doWork` does one piece of work on the stage's thread and must not throw.
  explicit Stage(std::function<void(Work&)> doWork) : m_doWork(std::move(doWork)) {}
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  ~Stage() { finish(); }

  /// Calls `change(slot)` under the stage's lock and wakes the thread, which the first call
  /// starts. When no thread can be started, throws as startThread does and changes nothing; a
  /// later call tries again. Safe to call from any thread.
  template <typename Change>
  void put(Change&& change) {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) {
      m_thread = startThread([this] {
        base::nameThisThread(Slot::threadName);
        run();
      });
    }
    std::forward<Change>(change)(m_slot);
    m_wake.notify_one();
  }

  /// Waits until the work under way and all that waits is done, then ends the thread; a later
  /// put() starts another.
  void finish() {
    {
      const std::lock_guard lock(m_mutex);
      if (!m_thread.joinable()) return;
      m_finishing = true;
      m_wake.notify_one();
    }
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_finishing = false;
  }

 private:
  void run() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return !m_slot.empty() || m_finishing; });
      if (m_slot.empty()) return;
      Work work = m_slot.take();
      lock.unlock();
      m_doWork(work);
    }
  }

  const std::function<void(Work&)> m_doWork;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  Slot m_slot;
  bool m_finishing = false;
  std::thread m_thread;  // last: started once the members it uses exist
};
