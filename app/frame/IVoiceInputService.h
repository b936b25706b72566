// The voice-input service as the application core sees it: the meeting point between a speech
// recogniser and the parts of the program that want its events. The service itself lives in the
// voice output; the program hands it to the voice-input component.
#pragma once

#include <cstdint>

class VoiceRecogniser;  // the recogniser's own type; the service only keeps a pointer to it

class VoiceInputListener {
 public:
  virtual ~VoiceInputListener() = default;
  virtual void OnVoiceInputEvent(std::int32_t code) = 0;
};

class IVoiceInputService {
 public:
  virtual ~IVoiceInputService() = default;
  // Two slots that nothing in the program calls: the first answers 0, the second its argument.
  virtual std::int32_t Reserved0() = 0;
  virtual std::int32_t Reserved1(std::int32_t value) = 0;
  // Appends the listener unless it is already there; true.
  virtual bool AddListener(VoiceInputListener* listener) = 0;
  // False when the listener was not registered.
  virtual bool RemoveListener(VoiceInputListener* listener) = 0;
  // The recogniser (not owned), null when none.
  virtual void SetEngine(VoiceRecogniser* recogniser) = 0;
  virtual VoiceRecogniser* GetEngine() = 0;
};
