// The program's maker of a recordings-only prompter: the prompter with the choice's sound manager
// (these prompters need no unit manager).
#pragma once

#include <new>

#include "app/frame/VoicePrompterMakers.h"

class SoundService;
class UnitManager;
struct VoicePrompterChoice;

template <class Prompter>
VoicePrompterMaker WavPrompterMaker() {
  return [](const VoicePrompterChoice&, SoundService* sound, UnitManager*) -> VoicePrompter* {
    auto* made = new (std::nothrow) Prompter;
    if (made != nullptr) made->SetSoundManager(sound);
    return made;
  };
}
