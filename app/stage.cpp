#include "app/stage.h"

#include <system_error>

std::thread startThread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error& e) {
    // The platform's refusal says only what it lacks ("Resource temporarily unavailable").
    throw std::system_error(e.code(), "cannot start a thread");
  }
}
