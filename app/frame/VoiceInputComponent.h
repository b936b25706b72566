// The voice-input component: holds the voice-input service for its own life; its operations do
// nothing else and always succeed.
#pragma once

#include <memory>
#include <utility>

#include "app/frame/AppComponents.h"
#include "app/frame/IVoiceInputService.h"

class VoiceInputComponent : public IAppComponent {
 public:
  // The program hands over the one service; unit tests of other components may give none.
  explicit VoiceInputComponent(std::unique_ptr<IVoiceInputService> service = nullptr) : service_(std::move(service)) {}
  bool Create(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool Start(AppCore&) override { return true; }
  IVoiceInputService* GetService() { return service_.get(); }

 private:
  std::unique_ptr<IVoiceInputService> service_;
};
