/*
 * Supplies the function that allocates a prompter, chooses its voice and passes on the unit
 * manager only when the choice asks for it.
 */
#include "voice/prompters/USEnglishVoicePrompter.h"

#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "voice/prompters/USEnglishPhraseTable.h"

USEnglishVoicePrompter::USEnglishVoicePrompter() : EnglishVoicePrompter(new (std::nothrow) USEnglishPhraseTable, true) {}

VoicePrompterMaker USEnglishVoicePrompter::Maker() {
  return [](const VoicePrompterChoice& choice, SoundService* sound, UnitManager* units) -> VoicePrompter* {
    auto* made = new (std::nothrow) USEnglishVoicePrompter;
    if (made == nullptr) return nullptr;
    // An American voice where the device has one; the British one otherwise.
    made->SelectTtsVoice(sound, choice.voiceTag != nullptr ? choice.voiceTag : kUsLocale);
    // This also covers a voice tag named by the choice: if selecting it leaves speech unused,
    // kLocale is tried.
    if (!made->IsSpeechInUse()) made->SelectTtsVoice(sound, kLocale);
    if (choice.takesUnitManager) made->SetUnitManager(units);
    return made;
  };
}
