#pragma once
// Threads for the parts of a run that must not hold up the window: a serial worker, and
// threads that nobody waits for.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// Runs jobs one at a time, in the order they were posted, on a thread of its own.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  /// Finishes the jobs posted, as finish() does.
  ~Worker();

  /// Queues `job`, which must not throw, to run after the jobs posted before it. Starts the
  /// thread when none runs. Throws std::system_error ("cannot start a thread: ...") and queues
  /// nothing when the system starts no thread; a later post tries again.
  void post(std::function<void()> job);

  /// Waits until every job posted has run, then ends the thread; a later post starts another.
  /// Nothing may post while it waits.
  void finish();

 private:
  void runJobs();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_finishing = false;
  std::thread m_thread;
};

/// Runs `work`, which must not throw, on a thread of its own that nobody waits for: the
/// program may end while it runs. Throws std::system_error as Worker::post does.
void startDetachedThread(std::function<void()> work);
