#pragma once
// Work shared by the cores a process may use: a pool of threads that help whoever asks, and
// turns that put what they make back in order.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

/// Names the calling thread `name` (15 bytes at the most) where the system keeps names, as a
/// debugger or /proc shows it: "korvex read", "korvex console", "korvex work".
void nameThisThread(const char* name);

/// Starts `work` on a new thread named `name` (nameThisThread). Plain std::thread rather than
/// QThread: a thread that cannot be started is then a std::system_error whose what() names the
/// cause, "cannot start a thread: Resource temporarily unavailable", which the caller turns
/// into its line.
std::thread startThread(const char* name, std::function<void()> work);

/// Whose turn it is: pieces of work numbered 0, 1, 2, ... are finished in that order, each
/// after the one before it, also where it has nothing to finish. A failure ends every turn, so
/// that no thread waits for a turn that will not come. Passing a turn wakes the thread that
/// waits for the next one, not every thread that waits (a press of the 1M-row export on 15
/// cores, korvex_bench_run under strace -c: 56,731 futex calls and 0.48 s of system time when
/// each pass woke them all, 8,031 and 0.17 s so; 0.25 -> 0.13 s of wall time).
class Turns {
 public:
  /// Waits for piece `piece`'s turn; returns false where a failure has ended the turns.
  bool waitFor(std::size_t piece);
  /// Passes the turn on: called by the piece whose turn it is.
  void pass();
  /// Ends every turn with `failure`, unless an earlier one did.
  void fail(std::exception_ptr failure);
  /// Returns the failure that ended the turns, or null.
  std::exception_ptr failure() const;

 private:
  static constexpr std::size_t waits = 64;  // pieces this far apart share a wait

  mutable std::mutex m_mutex;
  std::condition_variable m_changed[waits];
  std::size_t m_turn = 0;
  std::exception_ptr m_failure;
};

/// Threads that help whoever asks for them, so that a pass uses every core the process may use
/// and starts no thread of its own. A run is the caller's work done by the caller and by each
/// helper free to join it at once: a helper that comes late finds nothing left and returns.
class Pool {
 public:
  /// A pool of `threads` threads in all, the caller's among them: threads - 1 helpers named
  /// `name`, started when first asked for. Where the system starts fewer, the callers do what
  /// they would have.
  explicit Pool(std::size_t threads, const char* name = "korvex work");
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  /// Returns how many threads a run may have, the caller's among them.
  std::size_t threads() const { return m_threads; }

  /// Runs `work` on the calling thread and on each helper that is free before the caller's
  /// run returns, and returns once every run of it has returned. `work` takes what it does from
  /// what its runs share (the next piece, in order) until nothing is left; it must not throw.
  /// Safe to call from several threads at once: their runs share the helpers.
  void run(const std::function<void()>& work);

 private:
  struct Job;

  void help();
  void startHelpers();  // under m_mutex

  const std::size_t m_threads;
  const char* const m_name;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<Job>> m_queue;  // one entry for each helper a run asks for
  bool m_stopping = false;
  bool m_started = false;
  std::vector<std::thread> m_helpers;
};

}  // namespace base
