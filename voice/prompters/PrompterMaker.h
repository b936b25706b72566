// The program's maker of a speech-capable prompter: the prompter is made with the traffic event
// types that `eventTypes` gives at that moment, selects the choice's speech voice (else its own
// locale) and keeps the unit manager when the choice hands one over and the prompter takes it.
#pragma once

#include <functional>
#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"

class TtiEventCatalog;

template <class Prompter>
VoicePrompterMaker PrompterMakerOf(std::function<TtiEventCatalog*()> eventTypes) {
  return [eventTypes](const VoicePrompterChoice& choice, SoundService* sound, UnitManager* units) -> VoicePrompter* {
    auto* made = new (std::nothrow) Prompter(eventTypes ? eventTypes() : nullptr);
    if (made == nullptr) return nullptr;
    made->SelectTtsVoice(sound, choice.voiceTag != nullptr ? choice.voiceTag : Prompter::kLocale);
    if constexpr (requires { made->SetUnitManager(units); }) {
      if (choice.takesUnitManager) made->SetUnitManager(units);
    }
    return made;
  };
}
