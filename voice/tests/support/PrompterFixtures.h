// What the prompter tests share: a sound service that logs what a prompter hands it, and
// expectations written as phrase lists ("18 3 12 [Hauptstr ] 58 | 72": row ids, dynamic texts in
// brackets, "|" ends an announcement) turned into what the prompter must play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SoundService.h"
#include "foundation/TtsVoice.h"
#include "guidance/GuidanceNotice.h"
#include "traffic/model/TrafficMessage.h"
#include "voice/prompters/TrafficNotice.h"

class PhraseTable;

namespace prompttest {

// Logs "wav <path>" and "say <text>", with " (last)" after the last phrase of an announcement.
class LoggingSoundService : public SoundService {
 public:
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last) override;
  int Speak(const char* text, std::int32_t validityMs, bool last) override;
  void SetPlaybackListener(PlaybackListener*) override {}
  void Disable() override {}
  void Enable() override {}
  void SetAudioDirectory(const char*) override {}
  bool IsTtsAvailable() override { return tts; }
  void GetTtsVoices(TtsVoiceArray& voices) override;
  bool SelectTtsVoice(const TtsVoice& voice) override;
  bool LoadTtsLingware(const String&) override { return tts; }

  bool tts = false;
  // The voices the engine lists (language tags) and whether it accepts each.
  std::vector<std::pair<std::string, bool>> voices;
  std::vector<std::string> selected;
  std::vector<std::string> log;
  std::vector<std::int32_t> validities;
};

// What a prompter over the table must log for the expectation: recordings of the rows without
// speech (dynamic texts have none; the last flag goes to the last recording of an announcement),
// or the row texts and dynamic texts with it.
std::vector<std::string> Expected(const PhraseTable& table, const std::string& phrases, bool speech);

// A notice that may carry a traffic message.
class TestNotice : public GuidanceNotice, public TrafficNotice {
 public:
  const TrafficMessage* GetTrafficMessage() const override { return message; }
  const TrafficMessage* message = nullptr;
};

}  // namespace prompttest
