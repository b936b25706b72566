// The makers of the voice prompters by prompter class name ("EnglishVoicePrompter", ...), handed
// in by the program: the voice output registers one per prompter it builds. The screen component
// makes the prompter that skin text 7000 chooses with the maker of its name.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SoundService;
class UnitManager;
class VoicePrompter;
struct VoicePrompterChoice;

// Makes the prompter of the choice with the global allocation operator and gives it what the
// choice says (the sound manager, the language table, the text-to-speech voice, the unit
// manager); null when it cannot be made.
using VoicePrompterMaker =
    std::function<VoicePrompter*(const VoicePrompterChoice& choice, SoundService* sound, UnitManager* units)>;

class VoicePrompterMakers {
 public:
  // A later maker of the same name replaces the earlier one. False for an empty name or maker.
  bool Add(const char* prompter, VoicePrompterMaker maker);
  // The maker of that class name (compared exactly), or null.
  const VoicePrompterMaker* Find(const char* prompter) const;

 private:
  std::vector<std::pair<std::string, VoicePrompterMaker>> makers_;
};
