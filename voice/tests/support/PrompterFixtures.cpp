/*
 * Lets prompter tests compare what a prompter played with a short phrase script. The sound service
 * writes each recording or spoken text to a log, Expected turns a script and the prompter's own
 * phrase table into the same kind of lines, and CheckBothWays runs one case with speech off and on
 * and compares the two. Announce builds the notices from plain fields, and the remaining helpers
 * supply skin texts and traffic messages.
 */
#include "support/PrompterFixtures.h"

#include <gtest/gtest.h>

#include <cctype>

#include "foundation/String.h"
#include "app/frame/VoicePrompter.h"
#include "voice/prompters/PhrasePlayer.h"
#include "voice/prompters/PhraseTable.h"

namespace prompttest {

namespace {

// Used for the log and for the table phrases in Expected, so both sides spell an entry alike. A
// missing phrase shows up as "(null)" and does not crash the string.
std::string Entry(const char* kind, const char* phrase, bool last) {
  return std::string(kind) + " " + (phrase != nullptr ? phrase : "(null)") + (last ? " (last)" : "");
}

}  // namespace

int LoggingSoundService::PlayWave(const char* fileName, std::int32_t validityMs, bool last) {
  log.push_back(Entry("wav", fileName, last));
  validities.push_back(validityMs);
  return 1;
}

int LoggingSoundService::Speak(const char* text, std::int32_t validityMs, bool last) {
  log.push_back(Entry("say", text, last));
  validities.push_back(validityMs);
  return 0;
}

void LoggingSoundService::GetTtsVoices(TtsVoiceArray& list) {
  for (const auto& voice : voices) {
    TtsVoice entry;
    entry.language = String(voice.first.c_str());
    entry.name = String(voice.first.c_str());
    list.Add(entry);
  }
}

// Each request is noted, even for an unknown language. The answer is the flag stored with the
// first matching voice, so a test can list a voice whose selection fails.
bool LoggingSoundService::SelectTtsVoice(const TtsVoice& voice) {
  const std::string language = voice.language.GetNarrow() != nullptr ? voice.language.GetNarrow() : "";
  selected.push_back(language);
  for (const auto& known : voices) {
    if (known.first == language) return known.second;
  }
  return false;
}

// A number is a table row, text in brackets is spoken only, and a bar ends an announcement. "12
// [A8] 7|3" gives four entries with speech: row 12, A8, row 7 (last), row 3 (last). With
// recordings A8 drops out and three remain.
std::vector<std::string> Expected(const PhraseTable& table, const std::string& phrases, bool speech) {
  std::vector<std::string> result;
  std::vector<std::string> announcement;
  // The suffix is added only when the announcement is complete, because a bracket at its end may
  // have been left out: for "7 [A8]" in recordings, row 7 is the last. An empty announcement adds
  // nothing, so a bar at the end does no harm.
  auto end = [&] {
    for (std::size_t i = 0; i < announcement.size(); ++i) {
      result.push_back(announcement[i] + (i + 1 == announcement.size() ? " (last)" : ""));
    }
    announcement.clear();
  };
  for (std::size_t i = 0; i < phrases.size();) {
    const char c = phrases[i];
    if (c == ' ') {
      ++i;
    } else if (c == '|') {
      end();
      ++i;
    } else if (c == '[') {
      // Each opening bracket needs its closing one: without it the position would wrap round to
      // zero and the scan would start over.
      const std::size_t close = phrases.find(']', i);
      if (speech) announcement.push_back("say " + phrases.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t next = i;
      while (next < phrases.size() && std::isdigit(static_cast<unsigned char>(phrases[next]))) ++next;
      // Any other character leaves an empty string here, and stoi throws, so a typing error in a
      // script stops the test.
      const int row = std::stoi(phrases.substr(i, next - i));
      announcement.push_back(speech ? Entry("say", table.GetText(row), false) : Entry("wav", table.GetWav(row), false));
      i = next;
    }
  }
  end();
  return result;
}

void Fill(TestNotice& notice, const NoticeFields& fields) {
  notice.SetKind(static_cast<std::uint8_t>(fields.kind));
  notice.SetSubCode(fields.subCode);
  notice.SetType(static_cast<std::int16_t>(fields.type));
  notice.SetText(fields.roadNumber);
  notice.SetExtraText(fields.signpost);
  notice.SetExtraValue(fields.signpostLanguage);
  notice.SetRoadName(fields.street);
  notice.SetRoadNameValue(fields.streetLanguage);
  notice.SetSideInfo(fields.keepOn, fields.changeDirection, fields.changeMotorway);
  notice.distanceKm = fields.followKm;
}

// Both notices are locals, so the prompter may use them only until Generate returns. The follow-up
// is declared outside the condition to live that long, and it carries only kind, type and
// sub-code.
void Announce(VoicePrompter& prompter, const NoticeFields& fields, std::int32_t distance) {
  TestNotice notice;
  TestNotice follow;
  Fill(notice, fields);
  if (fields.followUp) {
    follow.SetKind(static_cast<std::uint8_t>(fields.followUp->kind));
    follow.SetType(static_cast<std::int16_t>(fields.followUp->type));
    follow.SetSubCode(fields.followUp->subCode);
    notice.SetLinkedNotice(&follow);
  }
  prompter.Generate(&notice, static_cast<std::int8_t>(fields.roadKind), static_cast<std::int16_t>(fields.type), distance);
}

void CheckBothWays(PhrasePlayer& prompter, LoggingSoundService& sound, const char* locale, const PromptCase& c) {
  for (bool speech : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (speech ? " (speech)" : " (recordings)"));
    sound.tts = speech;
    // The voice is on offer in both passes, so the tts flag alone decides between speech and
    // recordings. Both are set before the selection that reads them.
    sound.voices = {{locale, true}};
    prompter.SelectTtsVoice(&sound, locale);
    // Stops the case here if the mode is wrong, as every following comparison would then fail for
    // the wrong reason.
    ASSERT_EQ(prompter.IsSpeechInUse(), speech);
    // Cleared after the selection, so the log holds this announcement alone.
    sound.log.clear();
    Announce(prompter, c.notice, 500);
    EXPECT_EQ(prompter.GetTable()->GetDynamicCount(), 0);
    EXPECT_EQ(sound.log, Expected(*prompter.GetTable(), c.phrases, speech));
  }
}

// Numbers without a text give null and not an empty string, so a test can also exercise a missing
// skin text.
const char* SkinTexts(int number) {
  switch (number) {
    case 10211: return "zwischen";
    case 10212: return "und";
    case 5000: return "Stau auf %s";
    case 5001: return "%s %d %n";
    default: return nullptr;
  }
}

TrafficMessage Message(int code, int extent, bool detail) {
  TrafficMessage message;
  TrafficEvent event;
  event.code = code;
  event.value = extent;
  message.events.Add(event);
  // Without detail the message carries only its one event.
  if (detail) {
    message.detail = std::make_unique<TrafficMessageDetail>();
    TrafficMessageDetail::CopyName(message.detail->roadNumber, "A8");
    TrafficMessageDetail::CopyName(message.detail->startRoad, "Stuttgart");
    // The escape is the single Latin-1 byte for u with umlaut, not the two bytes of UTF-8. It ends
    // before the n, which is no hexadecimal digit.
    TrafficMessageDetail::CopyName(message.detail->endRoad, "M\xfcnchen");
    TrafficMessageDetail::CopyName(message.detail->startLocation, "Ulm-West");
    TrafficMessageDetail::CopyName(message.detail->endLocation, "Ulm-Ost");
  }
  return message;
}

}  // namespace prompttest
