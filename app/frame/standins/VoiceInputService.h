// Stand-in of the voice output's voice-input service until it is built: made with the
// voice-input component and released with it.
#pragma once

class VoiceInputService {
 public:
  virtual ~VoiceInputService() = default;
};
