#pragma once
// The cores a press may use, and the one pool of threads that both its passes share.

#include <cstddef>

#include "base/pool.h"

/// Returns how many processors the process may run on: its affinity (sched_getaffinity on
/// Linux, the process's affinity mask on Windows; `taskset -c 0,1` gives 2), else the number
/// the system has, 1 at least.
std::size_t usableCores();

/// Returns the pool that the passes of every press share, of usableCores() threads, made at
/// its first use. It is never ended: a run waits for its own work, so nothing is left for it at
/// the end, and its helpers wait idle until the process ends.
base::Pool& pressPool();
