// The voice-input service: keeps the listeners of recognition events and the recogniser's
// pointer. The recogniser reports an event through the service's own listener operation, which
// passes it on to every listener in registration order. No recogniser exists in this system, so
// the service carries no traffic; it is there for one to plug into.
#pragma once

#include <cstdint>
#include <vector>

#include "app/frame/IVoiceInputService.h"
#include "foundation/CriticalSection.h"

class VoiceInputService : public IVoiceInputService, public VoiceInputListener {
 public:
  VoiceInputService() = default;
  ~VoiceInputService() override;
  VoiceInputService(const VoiceInputService&) = delete;
  VoiceInputService& operator=(const VoiceInputService&) = delete;

  std::int32_t Reserved0() override { return 0; }
  std::int32_t Reserved1(std::int32_t value) override { return value; }
  bool AddListener(VoiceInputListener* listener) override;
  bool RemoveListener(VoiceInputListener* listener) override;
  void SetEngine(VoiceRecogniser* recogniser) override { recogniser_ = recogniser; }
  VoiceRecogniser* GetEngine() override { return recogniser_; }

  // The recogniser's way in: the code goes to every listener in list order. The lock is held
  // throughout, so a registration from another thread waits until the broadcast has ended.
  void OnVoiceInputEvent(std::int32_t code) override;

 private:
  CriticalSection lock_;
  std::vector<VoiceInputListener*> listeners_;
  VoiceRecogniser* recogniser_ = nullptr;
};
