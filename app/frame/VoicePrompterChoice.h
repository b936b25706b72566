// Which voice prompter the skin asks for with text 7000: the text is compared with each prompter
// name over its first seven characters, in the order of the table, and the first match wins; a
// missing text or an unknown name gives the German prompter, "NoVoicePrompter" none. The
// prompter itself comes from the maker of its class name that the program handed in.
#pragma once

#include <vector>

class SoundService;
class UnitManager;
class VoicePrompter;
class VoicePrompterMakers;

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
  // The class names a choice can give, each once: those the program registers makers for.
  static std::vector<const char*> PrompterClasses();

  // The chosen prompter, made by the maker of its class name; null for none and when no maker
  // has the name. The caller owns it (the navigation component takes it over).
  VoicePrompter* Create(const VoicePrompterMakers& makers, SoundService* sound, UnitManager* units) const;
};
