// The base of the prompters that play their phrases either as recordings or as speech: it owns
// the language's phrase table and plays phrase lists through the sound manager. Speech is used
// when the sound manager has a speech engine and a voice of the prompter's locale was selected;
// dynamic strings (names, directions) have no recording and are heard only with speech.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/frame/VoicePrompter.h"
#include "voice/prompters/EventPhrases.h"

class GuidanceNotice;
class PhraseTable;
class SoundService;
class TrafficMessage;

class PhrasePlayer : public VoicePrompter {
 public:
  // How long a phrase may wait in the player's queues before it is dropped.
  static constexpr std::int32_t kValidityMs = 16000;

  // Takes the table over; a null table (it could not be made) gives a silent prompter.
  explicit PhrasePlayer(PhraseTable* table);
  ~PhrasePlayer() override;
  PhrasePlayer(const PhrasePlayer&) = delete;
  PhrasePlayer& operator=(const PhrasePlayer&) = delete;

  // Keeps the sound manager and selects its first speech voice whose language is the locale
  // ("de-DE", compared without case) that it accepts; without one, phrases play as recordings.
  void SelectTtsVoice(SoundService* sound, const char* locale);
  // Plays the list up to its first end mark or count entries, then clears the dynamic strings.
  // The last phrase handed over carries the announcement's last flag, also when the entries after
  // it yield no phrase.
  void PlayPhraseList(const int* ids, int count);
  // The speech text or the recording's path of the id; null when it has nothing to play.
  const char* GetPhrase(int id) const;
  void PlayPhrase(const char* phrase, std::int32_t validityMs, bool last);

  bool IsSpeechInUse() const;
  // The spoken sentence about the message (code page 1252); null without one or when the
  // language has none.
  virtual std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const;
  PhraseTable* GetTable() const { return table_; }
  SoundService* GetSoundManager() const { return sound_; }

 protected:
  // A notice's kind, sub-code (its low byte) and type as the phrase rules read them, signed; no
  // notice reads as the one that says nothing.
  struct NoticeCodes {
    int kind;
    int subCode;
    int type;

    static NoticeCodes Of(const GuidanceNotice* notice);
    // Type 0, kind 33, sub-code 0.
    bool SaysNothing() const { return type == 0 && kind == 33 && subCode == 0; }
  };

  // Plays one id as a whole announcement; two ids, the second one last.
  void PlayId(int id);
  void PlayIds(int first, int second);
  // Speaks a composed sentence as a whole announcement; without one (no speech, no message) plays
  // the recorded row instead.
  void PlaySentenceOr(const char* sentence, int row);
  // Plays the notice's event when its type is one of the language's or 13; answers whether the
  // notice was an event.
  bool PlayEvent(const GuidanceNotice& notice, const EventPhrases& events);

 private:
  bool useSpeech_ = false;
  PhraseTable* table_;
  SoundService* sound_ = nullptr;
};
