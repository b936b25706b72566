// A silent prompter for the tests of the prompter choice: made empty under the class name the skin
// chose and then given what that prompter takes
// (the sound manager, the Danish prompter's language table, the unit manager, the text-to-speech
// voice). It speaks nothing; it counts the notices it is handed.
#pragma once

#include <atomic>
#include <string>

#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompter.h"

class SoundService;
class UnitManager;

class LanguageVoicePrompter : public VoicePrompter {
 public:
  explicit LanguageVoicePrompter(std::string className) : className_(std::move(className)) {}

  // The maker a test registers for a prompter class: the silent prompter under the chosen class
  // name, given the sound manager and then, as the choice says, its language table, the
  // text-to-speech voice and the unit manager.
  static VoicePrompter* Make(const VoicePrompterChoice& choice, SoundService* sound, UnitManager* units);

  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  void SetUnitManager(UnitManager* units) { units_ = units; }
  // The Danish prompter's table: 0 Danish, 1 Swedish, 2 Norwegian.
  void SelectLanguageTable(int table) { languageTable_ = table; }
  void SetTtsVoice(std::string tag) { voiceTag_ = std::move(tag); }

  void Generate(const GuidanceNotice*, std::int8_t, std::int16_t, std::int32_t) override { ++notices_; }

  const std::string& GetClassName() const { return className_; }
  SoundService* GetSoundManager() const { return sound_; }
  UnitManager* GetUnitManager() const { return units_; }
  int GetLanguageTable() const { return languageTable_; }
  const std::string& GetTtsVoice() const { return voiceTag_; }
  int GetNoticeCount() const { return notices_; }

 private:
  std::string className_;
  SoundService* sound_ = nullptr;
  UnitManager* units_ = nullptr;
  int languageTable_ = -1;
  std::string voiceTag_;
  std::atomic<int> notices_{0};
};

inline VoicePrompter* LanguageVoicePrompter::Make(const VoicePrompterChoice& choice, SoundService* sound,
                                                  UnitManager* units) {
  if (choice.prompter == nullptr) return nullptr;
  auto* made = new LanguageVoicePrompter(choice.prompter);
  made->SetSoundManager(sound);
  if (choice.languageTable >= 0) made->SelectLanguageTable(choice.languageTable);
  if (choice.voiceTag != nullptr) made->SetTtsVoice(choice.voiceTag);
  if (choice.takesUnitManager) made->SetUnitManager(units);
  return made;
}
