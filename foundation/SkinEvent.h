// The base of the posted skin events. A poster allocates the event with the global new and hands
// it to SkinManager::PostEvent, which gives it to its target frame or deletes it.
#pragma once

#include <cstdint>
#include <cstring>

class SkinFrame;

class SEV_EVENT {
 public:
  static constexpr int kNameBytes = 52;
  // The target that stands for whichever frame is the main frame.
  static SkinFrame* MainFrameTarget() { return reinterpret_cast<SkinFrame*>(static_cast<std::intptr_t>(-1)); }

  SEV_EVENT() { SetName("SEV_EVENT"); }
  SEV_EVENT(const SEV_EVENT&) = delete;
  SEV_EVENT& operator=(const SEV_EVENT&) = delete;
  virtual ~SEV_EVENT() = default;

  // The class name of the event, cut to 51 characters.
  void SetName(const char* text) {
    std::strncpy(name, text ? text : "", kNameBytes - 1);
    name[kNameBytes - 1] = 0;
  }

  char name[kNameBytes] = {};
  std::int32_t type = 0;
  std::int32_t sourceElement = -1;
  SkinFrame* targetFrame = MainFrameTarget();
};
