// The voice-input component: holds the voice-input service for its own life; its operations do
// nothing else.
#pragma once

#include "app/frame/AppComponents.h"
#include "app/frame/standins/VoiceInputService.h"

class VoiceInputComponent : public IAppComponent {
 public:
  bool Create(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool Start(AppCore&) override { return true; }
  VoiceInputService& GetService() { return service_; }

 private:
  VoiceInputService service_;
};
