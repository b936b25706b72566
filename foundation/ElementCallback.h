// The one-operation callback interface that screens implement so that work of other threads can
// reach them on the user-interface thread (through the main-thread invoker).
#pragma once

#include <cstdint>

class ElementCallback {
 public:
  virtual ~ElementCallback() = default;
  // `data` belongs to the caller's invoker and is freed after this call returns.
  virtual void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) = 0;
};
