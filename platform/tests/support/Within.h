// Test helper: waits in real time for something another process or thread does.
#pragma once

#include <chrono>
#include <thread>

namespace ce::testsupport {

// True as soon as the condition holds, checked every 10 ms for up to `ms` milliseconds.
template <class Condition>
bool Within(int ms, Condition condition) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace ce::testsupport
