#pragma once
// Threads for the parts of a run that must not hold up the window: a serial worker, and
// threads that nobody waits for. Plain std::thread rather than QThread: a thread that cannot
// be started is then an exception that names the cause, which a run turns into its line.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

/// Starts `work` on a new thread. Throws std::system_error whose what() begins "cannot start a
/// thread" when the system starts none. Each place that hands work to a thread catches any
/// std::exception there and prints one line: the step, then what(), as in
/// `cannot read file "<path>": cannot start a thread: Resource temporarily unavailable`.
std::thread startThread(std::function<void()> work);

/// Runs `work`, which must not throw, on a thread of its own that nobody waits for: the
/// program may end while it runs. Throws as startThread does.
void startDetachedThread(std::function<void()> work);

/// Runs jobs one at a time, in the order they were posted, on a thread of its own started by
/// the first post. A `Job` is called as `job()` and must not throw. A job posted while an
/// older one waits that `job.replaces(older)` names takes its place: `job.absorb(older)`
/// takes what it needs of it, and the older job is dropped without running.
template <typename Job>
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { finish(); }

  /// Queues `job`. Throws as startThread does, and queues nothing, when the thread cannot be
  /// started; a later post tries again.
  void post(Job job) {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) m_thread = startThread([this] { runJobs(); });
    for (auto older = m_jobs.begin(); older != m_jobs.end(); ++older) {
      if (job.replaces(*older)) {
        job.absorb(std::move(*older));
        m_jobs.erase(older);
        break;
      }
    }
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
  }

  /// Waits until every job posted has run, then ends the thread. Nothing may post after it.
  void finish() {
    {
      const std::lock_guard lock(m_mutex);
      if (!m_thread.joinable()) return;
      m_finishing = true;
      m_wake.notify_one();
    }
    m_thread.join();
  }

 private:
  void runJobs() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
      if (m_jobs.empty()) return;
      Job job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_finishing = false;
  std::thread m_thread;  // last: started once the members it uses exist
};
