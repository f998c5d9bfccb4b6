/*
 * Runs one piece of work on several threads at once, and lets numbered pieces finish in order. A
 * run queues a job entry per helper, works on the calling thread too, then withdraws unclaimed
 * entries and waits for the helpers still inside. Queue and job counts change only under the
 * pool's mutex, which is released while work runs.
 */
#include "base/pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#endif

namespace base {

void nameThisThread([[maybe_unused]] const char* name) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), name);
#endif
}

std::thread startThread(const char* name, std::function<void()> work) {
  try {
    return std::thread([name, work = std::move(work)] {
      nameThisThread(name);
      work();
    });
  } catch (const std::system_error& e) {
    // The platform's refusal says only what it lacks ("Resource temporarily unavailable").
    throw std::system_error(e.code(), "cannot start a thread");
  }
}

bool Turns::waitFor(std::size_t piece) {
  std::unique_lock lock(m_mutex);
  // Pieces 1 and 65 both wait on m_changed[1], so a wake may be meant for the other: the predicate
  // sends the wrong one back to sleep, and pass() must notify all.
  m_changed[piece % waits].wait(lock, [&] { return m_turn == piece || m_failure; });
  return !m_failure;
}

void Turns::pass() {
  const std::lock_guard lock(m_mutex);
  ++m_turn;
  m_changed[m_turn % waits].notify_all();
}

void Turns::fail(std::exception_ptr failure) {
  const std::lock_guard lock(m_mutex);
  if (!m_failure) m_failure = std::move(failure);
  for (std::condition_variable& changed : m_changed) changed.notify_all();
}

std::exception_ptr Turns::failure() const {
  const std::lock_guard lock(m_mutex);
  return m_failure;
}

// One run: its work, and how many helpers are inside it. Under the pool's mutex.
struct Pool::Job {
  // Points at the caller's function, so no helper may use it once run() has returned.
  const std::function<void()>* work;
  std::size_t running = 0;
  std::condition_variable ended;
};

Pool::Pool(std::size_t threads, const char* name)
    : m_threads(std::max<std::size_t>(threads, 1)), m_name(name) {}

Pool::~Pool() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
  }
  // Joined with the mutex released, since a helper needs it to wake and see m_stopping.
  for (std::thread& helper : m_helpers) helper.join();
}

void Pool::startHelpers() {
  m_started = true;
  for (std::size_t i = 1; i < m_threads; ++i) {
    try {
      m_helpers.emplace_back([this] {
        nameThisThread(m_name);
        help();
      });
    } catch (const std::system_error&) {
      break;  // fewer helpers: the callers do the rest
    }
  }
}

void Pool::run(const std::function<void()>& work) {
  auto job = std::make_shared<Job>();
  job->work = &work;
  {
    const std::lock_guard lock(m_mutex);
    if (!m_started) startHelpers();
    for (std::size_t i = 0; i < m_helpers.size(); ++i) m_queue.push_back(job);
    m_wake.notify_all();
  }
  work();
  // The helpers that have not joined are not waited for: the work is done.
  std::unique_lock lock(m_mutex);
  // Erased before the wait and under the same lock, so that no helper can join afterwards and
  // running can only fall.
  std::erase(m_queue, job);
  job->ended.wait(lock, [&] { return job->running == 0; });
}

void Pool::help() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping) return;
    const std::shared_ptr<Job> job = std::move(m_queue.front());
    m_queue.pop_front();
    // Counted in the same lock hold as the pop: run() finds either the entry or the count.
    ++job->running;
    lock.unlock();
    (*job->work)();
    lock.lock();
    if (--job->running == 0) job->ended.notify_all();
  }
}

}  // namespace base
