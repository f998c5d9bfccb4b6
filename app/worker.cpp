#include "app/worker.h"

#include <system_error>
#include <utility>

namespace {

// Starts `work` on a new thread. The platform's refusal says only what it lacks
// ("Resource temporarily unavailable"), so the error also says what could not be done.
std::thread startThread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "cannot start a thread");
  }
}

}  // namespace

Worker::~Worker() { finish(); }

void Worker::post(std::function<void()> job) {
  const std::lock_guard lock(m_mutex);
  if (!m_thread.joinable()) m_thread = startThread([this] { runJobs(); });
  m_jobs.push_back(std::move(job));
  m_wake.notify_one();
}

void Worker::finish() {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) return;
    m_finishing = true;
    m_wake.notify_one();
  }
  m_thread.join();
  const std::lock_guard lock(m_mutex);
  m_thread = std::thread();
  m_finishing = false;
}

void Worker::runJobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
  }
}

void startDetachedThread(std::function<void()> work) { startThread(std::move(work)).detach(); }
