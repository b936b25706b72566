// A part of the screen component that needs the running engine and the screen manager, which
// exist only once the component is created: the component starts it at the end of its Create,
// after the units are registered, and stops it first thing in its Destroy, while the engine is
// still there. User-interface thread.
#pragma once

class IScreenManager;
class ISkinHost;
class NavEngineApi;

struct HmiPartContext {
  NavEngineApi* engine = nullptr;  // null without a navigation component
  IScreenManager* screens = nullptr;
  ISkinHost* host = nullptr;
};

class HmiPartStart {
 public:
  virtual ~HmiPartStart() = default;
  virtual void Start(const HmiPartContext& context) = 0;
  virtual void Stop() = 0;
};
