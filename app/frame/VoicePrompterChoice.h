// Which voice prompter the skin asks for with text 7000: the text is compared with each prompter
// name over its first seven characters, in the order of the table, and the first match wins; a
// missing text or an unknown name gives the German prompter, "NoVoicePrompter" none.
#pragma once

class SoundManager;
class UnitManager;
class VoicePrompter;

struct VoicePrompterChoice {
  // The prompter's class name; null for none.
  const char* prompter = nullptr;
  // The language tag of the text-to-speech voice, or null.
  const char* voiceTag = nullptr;
  // The Danish prompter's language table (0 Danish, 1 Swedish, 2 Norwegian), -1 for the others.
  int languageTable = -1;
  // The prompter takes the unit manager.
  bool takesUnitManager = false;

  static VoicePrompterChoice ForSkinText(const char* text);

  // Makes the chosen prompter, gives it the sound manager and then, as the choice says, its
  // language table, the text-to-speech voice and the unit manager; null for none. The caller
  // owns it (the navigation component takes it over).
  VoicePrompter* Create(SoundManager* sound, UnitManager* units) const;
};
