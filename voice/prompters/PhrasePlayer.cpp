/*
 * Turns phrase ids into sound. GetPhrase answers speech text while a selected voice is in use and
 * otherwise a recording's path, and PlayPhrase makes the same choice again to pick Speak or
 * PlayWave. Both depend on the state SelectTtsVoice leaves, so nothing is played until that has
 * been given a sound manager. The table may be null, and each lookup then answers null.
 */
#include "voice/prompters/PhrasePlayer.h"

#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "foundation/TtsVoice.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/RecordingPath.h"
#include "voice/prompters/TrafficNotice.h"

PhrasePlayer::NoticeCodes PhrasePlayer::NoticeCodes::Of(const GuidanceNotice* notice) {
  if (notice == nullptr) return {33, 0, 0};
  // The casts keep the low bits with their sign: a sub-code of 255 reads as -1.
  return {static_cast<std::int8_t>(notice->GetKind()), static_cast<std::int8_t>(notice->GetSubCode()),
          static_cast<std::int16_t>(notice->GetType())};
}

PhrasePlayer::PhrasePlayer(PhraseTable* table) : table_(table) {}

PhrasePlayer::~PhrasePlayer() { delete table_; }

void PhrasePlayer::SelectTtsVoice(SoundService* sound, const char* locale) {
  sound_ = sound;
  if (sound == nullptr || !sound->IsTtsAvailable()) return;
  // Cleared before the locale check, so a null locale, or one for which no voice is accepted,
  // leaves recordings in use.
  useSpeech_ = false;
  if (locale == nullptr) return;
  TtsVoiceArray voices;
  sound->GetTtsVoices(voices);
  const String wanted(locale);
  for (int i = 0; i < voices.GetCount() && !useSpeech_; ++i) {
    if (voices[i].language.CompareNoCase(wanted) == 0) useSpeech_ = sound->SelectTtsVoice(voices[i]);
  }
}

bool PhrasePlayer::IsSpeechInUse() const { return sound_ != nullptr && sound_->IsTtsAvailable() && useSpeech_; }

const char* PhrasePlayer::GetPhrase(int id) const {
  if (table_ == nullptr) return nullptr;
  if (IsSpeechInUse()) return table_->GetText(id);
  const char* wav = table_->GetWav(id);
  return NamesARecording(wav) ? wav : nullptr;
}

void PhrasePlayer::PlayPhrase(const char* phrase, std::int32_t validityMs, bool last) {
  if (sound_ == nullptr || phrase == nullptr) return;
  if (IsSpeechInUse()) {
    sound_->Speak(phrase, validityMs, last);
  } else {
    sound_->PlayWave(phrase, validityMs, last);
  }
}

void PhrasePlayer::PlayPhraseList(const int* ids, int count) {
  if (table_ == nullptr) return;
  // The phrases are looked up first so that the last one handed over is known: the entries after
  // it may name dynamic strings without a recording or ids outside the table.
  const char* phrases[PhraseTable::kListSize] = {};
  int n = 0;
  for (int i = 0; i < count && i < PhraseTable::kListSize && ids[i] != PhraseTable::kEnd; ++i) {
    if (const char* phrase = GetPhrase(ids[i])) phrases[n++] = phrase;
  }
  // With ids {30, -11, kEnd} only row 30 can yield a phrase; n is then 1 and that phrase carries
  // the last flag.
  for (int i = 0; i < n; ++i) PlayPhrase(phrases[i], kValidityMs, i + 1 == n);
  // The collected pointers may lead into the table's dynamic strings, so these are freed only
  // after the last phrase was handed over.
  table_->ClearDynamic();
}

void PhrasePlayer::PlayId(int id) { PlayPhrase(GetPhrase(id), kValidityMs, true); }

void PhrasePlayer::PlayIds(int first, int second) {
  PlayPhrase(GetPhrase(first), kValidityMs, false);
  PlayPhrase(GetPhrase(second), kValidityMs, true);
}

void PhrasePlayer::PlaySentenceOr(const char* sentence, int row) {
  if (sentence != nullptr) {
    PlayPhrase(sentence, kValidityMs, true);
  } else {
    PlayId(row);
  }
}

std::unique_ptr<char[]> PhrasePlayer::ComposeTrafficSentence(const TrafficMessage*) const { return nullptr; }

bool PhrasePlayer::PlayEvent(const GuidanceNotice& notice, const EventPhrases& events) {
  const int type = static_cast<std::int16_t>(notice.GetType());
  if (type == 13) {
    // A notice without a message makes no sentence: the recorded row says it.
    const std::unique_ptr<char[]> sentence =
        IsSpeechInUse() ? ComposeTrafficSentence(TrafficMessageOf(notice)) : nullptr;
    // With neither a sentence nor a row (a negative trafficRow) nothing is played, yet the notice
    // still counts as an event.
    if (sentence != nullptr || events.trafficRow >= 0) PlaySentenceOr(sentence.get(), events.trafficRow);
    return true;
  }
  const EventPhrase* event = events.Find(type);
  if (event == nullptr) return false;
  // A negative second row marks an event of one phrase. With eachLast both rows go out as
  // announcements of their own, each flagged last; otherwise only the second carries the flag.
  if (event->second < 0) {
    PlayId(event->first);
  } else if (event->eachLast) {
    PlayId(event->first);
    PlayId(event->second);
  } else {
    PlayIds(event->first, event->second);
  }
  return true;
}
