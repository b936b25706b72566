// What the prompter tests share: a sound service that logs what a prompter hands it, and
// expectations written as phrase lists ("18 3 12 [Hauptstr ] 58 | 72": row ids, dynamic texts in
// brackets, "|" ends an announcement) turned into what the prompter must play.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TtiEventCatalog.h"
#include "foundation/SoundService.h"
#include "foundation/TtsVoice.h"
#include "guidance/GuidanceNotice.h"
#include "traffic/model/TrafficMessage.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/TrafficNotice.h"

class PhrasePlayer;
class VoicePrompter;

namespace prompttest {

// Ends a row list of the tables written out in tests.
inline constexpr int E = PhraseTable::kEnd;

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

struct Follow {
  int kind;
  int type;
  int subCode;
};

// A notice as the guidance engine fills it; the road kind is the next manoeuvre's (3: not a
// motorway).
struct NoticeFields {
  int kind = 0;
  int subCode = 1;
  int type = 1;
  int roadKind = 3;
  const char* roadNumber = "";
  const char* signpost = nullptr;
  int signpostLanguage = 3;
  const char* street = nullptr;
  int streetLanguage = 3;
  std::uint8_t keepOn = 0, changeDirection = 0, changeMotorway = 0;
  int followKm = 0;
  std::optional<Follow> followUp = std::nullopt;
};

void Fill(TestNotice& notice, const NoticeFields& fields);

// Hands the prompter the notice (with its follow-up) as the guidance listener does.
void Announce(VoicePrompter& prompter, const NoticeFields& fields, std::int32_t distance);

// A case of a table of notices: what the prompter must play for it.
struct PromptCase {
  const char* name;
  NoticeFields notice;
  const char* phrases;
};

// Announces the case once from recordings and once with a speech voice of the locale, and
// expects the phrases and no dynamic string left behind.
void CheckBothWays(PhrasePlayer& prompter, LoggingSoundService& sound, const char* locale, const PromptCase& c);

// A catalogue of three traffic event types: 101 a jam ("Stau auf %s"), 102 one whose skin text
// asks for more arguments than there are, 103 one without skin text.
class FakeEventType : public TtiEventTypeInfo {
 public:
  explicit FakeEventType(std::int32_t description) : description_(description) {}
  std::int32_t GetBitmap(bool) const override { return 0; }
  std::uint8_t GetPriority() const override { return 0; }
  std::uint16_t GetZoomMin() const override { return 0; }
  std::uint16_t GetZoomMax() const override { return 0; }
  const char* GetAudio() const override { return nullptr; }
  std::int32_t GetLevelValue(std::uint8_t) const override { return -1; }
  std::int32_t GetDescription() const override { return description_; }
  std::int32_t GetKeyword() const override { return -1; }
  std::int32_t GetPosition(bool) const override { return -1; }
  std::unique_ptr<TtiEventTypeInfo> Clone() const override { return std::make_unique<FakeEventType>(description_); }

 private:
  std::int32_t description_;
};

class FakeEventCatalog : public TtiEventCatalog {
 public:
  const TtiEventTypeInfo* FindEventType(std::int32_t code) override {
    if (code == 101) return &jam_;
    if (code == 102) return &hostile_;
    if (code == 103) return &untexted_;
    return nullptr;
  }
  const TtiEventTypeInfo* GetEventTypeAt(std::int32_t) override { return nullptr; }
  std::int32_t GetCount() override { return 3; }
  bool StartIteration() override { return false; }
  bool Next(std::int32_t&, const TtiEventTypeInfo*&) override { return false; }

 private:
  FakeEventType jam_{5000};
  FakeEventType hostile_{5001};
  FakeEventType untexted_{5999};
};

// The skin texts of the catalogue and of the location words.
const char* SkinTexts(int number);
// A message of one event of the code with the extent, with or without a detail record.
TrafficMessage Message(int code, int extent, bool detail);

}  // namespace prompttest
