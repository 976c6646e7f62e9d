/*
 * Measures seconds on the monotonic clock from the moment of construction, sleeps until a given
 * reading, and finds the frame's times through the current runtime.
 */
#include "engine/core/time.h"

#include <thread>

#include "engine/core/runtime.h"

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::WaitUntil(double time) {
  double wait = time - Now();
  // A time already past returns at once.
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

Time& Time::Current() {
  return Runtime::Current().GetTime();
}

}  // namespace engine
