#pragma once
// What the process's files share (process.cpp, and process_posix.cpp or process_windows.cpp):
// the first interrupt, and how the next one is told from it.

#include <atomic>
#include <cstdint>

/// The first interrupt: its signal, or its console event + 1; 0 before one came.
extern std::atomic<int> interruptedBy;
/// When it came, in nanoseconds of the monotonic clock; 0 before one came.
extern std::atomic<std::int64_t> interruptedAt;

/// Reads the monotonic clock; safe in a signal handler.
std::int64_t monotonicNanos();

enum class Interrupt { first, same, later };

/// Tells the first interrupt from one that comes with it (within a second) and from a later
/// one, and records the first (interruption()). Safe in a signal handler.
Interrupt takeInterrupt(int how);

/// What both platforms do last in prepareProcess: exit() and a fatal Qt message first call
/// `beforeAbruptEnd`.
void callBeforeAbruptEnd(bool (*beforeAbruptEnd)());
