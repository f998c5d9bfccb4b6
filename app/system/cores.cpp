/*
 * Sizes the one shared thread pool by the processors this process may run on, or by the system's
 * count where no affinity can be read.
 */
#include "app/system/cores.h"

#include <bit>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// Where the system tells no affinity: the processors it has, 1 at least.
std::size_t systemCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace

#ifdef _WIN32
std::size_t usableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // A process whose threads span several processor groups gets 0 for both masks, so 0 means
  // unknown here; a mask of 0b1011 gives 3.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process)));
  }
  return systemCores();
}
#elif defined(__linux__)
std::size_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  return systemCores();
}
#else
std::size_t usableCores() { return systemCores(); }
#endif

base::Pool& pressPool() {
  // Static initialisation is thread-safe, so simultaneous first calls still make one pool.
  static base::Pool* const pool = new base::Pool(usableCores());
  return *pool;
}
