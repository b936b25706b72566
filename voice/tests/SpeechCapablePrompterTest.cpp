// The prompters that speak from recordings or as speech (German and the languages over its row
// numbers, Italian and Dutch; British and American English, French, Spanish): a table of cases per
// behaviour across the languages. Each case is announced from recordings and as speech; "[text]"
// is a dynamic string, heard only as speech. English is metric here (no unit manager).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/EnglishVoicePrompter.h"
#include "voice/prompters/FrenchVoicePrompter.h"
#include "voice/prompters/GermanVoicePrompter.h"
#include "voice/prompters/ItalianVoicePrompter.h"
#include "voice/prompters/NetherlandVoicePrompter.h"
#include "voice/prompters/SpanishVoicePrompter.h"
#include "voice/prompters/USEnglishVoicePrompter.h"

namespace {

using prompttest::Follow;

// One row of the tables below: the language code chooses the prompter, the rest holds the case
// name, the notice and the expected rows. Notices are written with designated initializers, which
// C++ accepts only in the order the fields are declared, so a new row has to keep the order used
// here: kind, sub-code, type, road, follow-up. A field left out keeps its default.
struct SpokenCase {
  // One of de, gb, us, fr, it, nl and es. MakeSpokenPrompter compares it as text, and the tests
  // also put it into the failure trace.
  const char* language;
  prompttest::PromptCase c;
};

// The prompter of a language code with the tests' skin texts and traffic event types, and its locale.
std::unique_ptr<PhrasePlayer> MakeSpokenPrompter(const std::string& code, TtiEventCatalog* eventTypes,
                                                 const char** locale) {
  // The code is matched exactly, in lower case. Each branch writes the locale before it returns,
  // so the caller can start with a null pointer and read it once the prompter exists.
  if (code == "de") {
    *locale = GermanVoicePrompter::kLocale;
    // Built without skin texts or event types, unlike the French, Italian, Dutch and Spanish
    // prompters. The dynamic strings the German cases expect, such as [richtung ] and [auf ],
    // therefore do not come from prompttest::SkinTexts.
    return std::make_unique<GermanVoicePrompter>();
  }
  // Both English prompters are checked with a British voice.
  if (code == "gb") {
    *locale = EnglishVoicePrompter::kLocale;
    // No unit manager is set on it, so the distances in the tables stay metric.
    return std::make_unique<EnglishVoicePrompter>();
  }
  // A separate class from the British one, with its own phrases: follow the road for 3 km ends in
  // row 103 here and in row 96 for gb. The tables therefore need rows for both codes.
  if (code == "us") {
    *locale = EnglishVoicePrompter::kLocale;
    // The locale set above belongs to the other English class. A test that offers a voice has to
    // offer that locale, or the selection would ask for one voice and the sound service list
    // another.
    return std::make_unique<USEnglishVoicePrompter>();
  }
  if (code == "fr") {
    *locale = FrenchVoicePrompter::kLocale;
    // The catalogue handed to this function is not passed on here; the first argument is null. The
    // French traffic case carries no message and expects the bare row 86, so it needs no event
    // texts.
    return std::make_unique<FrenchVoicePrompter>(nullptr, prompttest::SkinTexts);
  }
  if (code == "it") {
    *locale = ItalianVoicePrompter::kLocale;
    // Null in place of the catalogue, as for French. SkinTexts supplies the words around a name,
    // such as [sulla ] before [SS16 ].
    return std::make_unique<ItalianVoicePrompter>(nullptr, prompttest::SkinTexts);
  }
  if (code == "nl") {
    *locale = NetherlandVoicePrompter::kLocale;
    // Null in place of the catalogue here too. The Dutch traffic case has no message and expects
    // row 99 alone.
    return std::make_unique<NetherlandVoicePrompter>(nullptr, prompttest::SkinTexts);
  }
  *locale = SpanishVoicePrompter::kLocale;
  // This is the branch for es and also for any code not matched above, so a mistyped code in a
  // table is checked as Spanish and shows up as wrong rows rather than as an unknown language. It
  // is the one branch that uses the catalogue; the prompter gets a plain pointer, so the caller's
  // catalogue must outlive it.
  return std::make_unique<SpanishVoicePrompter>(eventTypes, prompttest::SkinTexts);
}

// Taking the array by reference lets the compiler deduce its length, so a row added to a table is
// run without a count to update. An array that had decayed to a pointer would not fit this
// parameter.
template <std::size_t N>
void CheckSpoken(const SpokenCase (&cases)[N]) {
  // Shared by the cases of the table and declared before the loop, so it is still there when the
  // last prompter, which may hold a pointer to it, is destroyed.
  prompttest::FakeEventCatalog eventTypes;
  // The cases are independent: the order of the rows in a table does not matter, and a row can be
  // added or removed without touching its neighbours.
  for (const SpokenCase& c : cases) {
    // Adds the language code to the failures of this round. Several languages use the same case
    // name, for example "guidance ends", and the name alone would not tell them apart.
    SCOPED_TRACE(c.language);
    // A new sound service for each case, so neither log entries nor a selected voice carry over.
    // It is declared before the prompter and is therefore destroyed after it.
    prompttest::LoggingSoundService sound;
    // Filled in by MakeSpokenPrompter and read by the check below, so the prompter has to be made
    // first.
    const char* locale = nullptr;
    // A fresh prompter for each case: nothing an earlier announcement left behind can change the
    // rows of the next one.
    const std::unique_ptr<PhrasePlayer> prompter = MakeSpokenPrompter(c.language, &eventTypes, &locale);
    // The same expected rows serve both runs. For "81 3 15 17 [vers la ] [A7 ]" the recordings are
    // expected to give 81 3 15 17, and the speech run to add the two texts.
    prompttest::CheckBothWays(*prompter, sound, locale, c.c);
  }
}

// The events, the end of the route, "follow the road" and leaving the map area.
TEST(SpeechCapablePrompterTest, EventsFollowTheRoadAndTheMapArea) {
  // A bar in the expected rows separates two announcements, and an empty string means the notice
  // stays silent. For "follow the road" the sub-code gives the distance: 27 is 3 km, which is row
  // 32 in French (1 km is 30) and row 84 in Italian and Dutch (1 km is 82). German also reads
  // followKm: with sub-code 33 and followKm 10 it says nine, row 109, not ten; 27 km becomes rows
  // 152 165; 9000 is still said as a number, while 9001 gives the open-ended row 77.
  const SpokenCase cases[] = {
      {"fr", {"guidance ends", {.type = 7}, "70 71"}},
      {"fr", {"route being calculated", {.type = 8}, "72 73"}},
      {"fr", {"speed limit", {.type = 17}, "89"}},
      {"fr", {"traffic without a sentence", {.type = 13}, "86"}},
      {"fr", {"no alternative route", {.type = 14}, "87"}},
      {"fr", {"route updated", {.type = 15}, "88"}},
      {"fr", {"destination reached", {.kind = 26, .subCode = 3}, "69"}},
      {"fr", {"follow the road, short", {.kind = 32, .subCode = 6}, "82"}},
      {"fr", {"follow the road 1 km", {.kind = 32, .subCode = 15}, "28 29 30"}},
      {"fr", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "28 29 32"}},
      {"fr", {"follow the road far", {.kind = 32, .subCode = 53}, "28 39"}},
      {"fr", {"leaving the map soon", {.subCode = 2, .type = 6}, "66 65"}},
      {"fr", {"leaving the map now", {.subCode = 1, .type = 6}, "67 65"}},
      {"it", {"guidance ends", {.type = 7}, "74 92"}},
      {"it", {"no alternative route: two announcements", {.type = 14}, "95 | 99"}},
      {"it", {"route updated", {.type = 15}, "98"}},
      {"it", {"traffic without a message", {.type = 13}, "99"}},
      {"it", {"speed limit", {.type = 17}, "70"}},
      {"it", {"destination reached", {.kind = 26, .subCode = 3}, "72"}},
      {"it", {"follow the road, short", {.kind = 32, .subCode = 6}, "67"}},
      {"it", {"follow the road 1 km", {.kind = 32, .subCode = 15}, "37 82"}},
      {"it", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "37 84"}},
      {"it", {"follow the road far", {.kind = 32, .subCode = 53}, "37 66"}},
      {"it", {"leaving the map now", {.subCode = 1, .type = 6}, "75 76"}},
      {"it", {"leaving the map soon", {.subCode = 2, .type = 6}, "78 76"}},
      {"it", {"map left", {.subCode = 59, .type = 6}, "79 76"}},
      {"nl", {"guidance ends", {.type = 7}, "74 92"}},
      {"nl", {"no alternative route: two announcements", {.type = 14}, "95 | 99"}},
      {"nl", {"route updated", {.type = 15}, "98"}},
      {"nl", {"traffic without a message", {.type = 13}, "99"}},
      {"nl", {"speed limit", {.type = 17}, "79"}},
      {"nl", {"route calculated", {.type = 9}, "95"}},
      {"nl", {"destination reached", {.kind = 26, .subCode = 3}, "72"}},
      {"nl", {"follow the road 1 km", {.kind = 32, .subCode = 14}, "65 82 80 66"}},
      {"nl", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "65 84 80 66"}},
      {"nl", {"follow the road far", {.kind = 32, .subCode = 34}, "65 77 66"}},
      {"nl", {"follow the road, short", {.kind = 32, .subCode = 6}, "65 66"}},
      {"nl", {"leaving the map now", {.subCode = 1, .type = 6}, "75 15 76"}},
      {"nl", {"map left", {.subCode = 59, .type = 6}, "97"}},
      {"es", {"guidance ends", {.type = 7}, "0 1"}},
      {"es", {"no alternative route", {.type = 14}, "4"}},
      {"es", {"route updated", {.type = 15}, "2"}},
      {"es", {"speed limit", {.type = 17}, "10"}},
      {"es", {"leaving the map now", {.subCode = 1, .type = 6}, "11"}},
      {"es", {"map left", {.subCode = 59, .type = 6}, "13"}},
      {"es", {"destination reached", {.kind = 26, .subCode = 3}, "14"}},
      {"es", {"follow the road 1 km", {.kind = 32, .subCode = 15}, "76 77 78 81 79"}},
      {"es", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "76 77 78 83 80"}},
      {"es", {"follow the road far", {.kind = 32, .subCode = 53}, "76 91 77 78"}},
      {"es", {"follow the road, short", {.kind = 32, .subCode = 6}, "76 77 78"}},
      {"de", {"guidance ends, destination ahead", {.kind = 0, .type = 7}, "74 92"}},
      {"de", {"route updated", {.type = 15}, "99"}},
      {"de", {"no alternative route", {.type = 14}, "98"}},
      {"de", {"route being calculated", {.type = 8}, "96"}},
      {"de", {"route calculated", {.type = 9}, "95"}},
      {"de", {"ambiguous address", {.type = 11}, "94"}},
      {"de", {"confirm the destination", {.type = 10}, "93"}},
      {"de", {"destination not reachable", {.type = 12}, "73"}},
      {"de", {"speed limit", {.type = 17}, "70"}},
      {"de", {"no notice at all", {.kind = 33, .subCode = 0, .type = 0}, ""}},
      {"de", {"destination reached", {.kind = 26, .subCode = 3}, "72"}},
      {"de", {"not directly reachable, ordinary", {.kind = 27, .subCode = 1}, "73 74"}},
      {"de", {"not directly reachable in a roundabout", {.kind = 27, .subCode = 6, .type = 2}, "73 74 | 18 3 12 17"}},
      {"de", {"follow the road", {.kind = 32, .followKm = 0}, "65 66"}},
      {"de", {"follow the road one kilometre", {.kind = 32, .followKm = 1}, "65 82 13 66"}},
      {"de", {"follow the road 27 km", {.kind = 32, .followKm = 27}, "65 152 165 13 66"}},
      // up to nine kilometres the sub-code's class gives the number, as in every other language
      {"de", {"follow the road 9.7 km", {.kind = 32, .subCode = 33, .followKm = 10}, "65 109 13 66"}},
      {"de", {"follow the road 2.6 km", {.kind = 32, .subCode = 26, .followKm = 3}, "65 102 13 66"}},
      {"de", {"follow the road 9000 km", {.kind = 32, .followKm = 9000}, "65 164 137 13 66"}},
      {"de", {"follow the road very long", {.kind = 32, .followKm = 9001}, "65 77 66"}},
      {"de", {"leaving the map now", {.kind = 0, .subCode = 1, .type = 6}, "75 15 76"}},
      {"de", {"leaving the map soon", {.kind = 0, .subCode = 2, .type = 6}, "75 64 76"}},
      {"de", {"the map was left", {.kind = 0, .subCode = 59, .type = 6}, "97"}},
      {"de", {"the map area otherwise", {.kind = 0, .subCode = 3, .type = 6}, ""}},
      {"gb", {"guidance ends", {.type = 7}, "67 | 83"}},
      {"gb", {"no alternative route", {.type = 14}, "100"}},
      {"gb", {"speed limit", {.type = 17}, "89"}},
      {"gb", {"destination reached", {.kind = 26, .subCode = 3}, "63"}},
      {"gb", {"follow the road, short", {.kind = 32, .subCode = 6}, "57 59"}},
      {"gb", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "57 71 96"}},
      {"gb", {"leaving the map now", {.subCode = 1, .type = 6}, "65 13"}},
      {"us", {"follow the road 1 km", {.kind = 32, .subCode = 15}, "57 69 102"}},
      {"us", {"follow the road 3 km", {.kind = 32, .subCode = 27}, "57 71 103"}},
      {"us", {"traffic", {.type = 13}, "99"}},
      {"us", {"no alternative route", {.type = 14}, "100"}},
  };
  // Row numbers belong to one language's phrase table: 99 is the traffic row in Italian and the
  // "route updated" row in German. Expected rows can therefore not be copied from one language to
  // another, even where the notice is the same.
  CheckSpoken(cases);
}

// The distance, the direction, the road said after a turn, tunnels, roundabouts, exits and follow-ups.
TEST(SpeechCapablePrompterTest, Manoeuvres) {
  // Follow{5, 1, 54} is kind 5, type 1, sub-code 54. In types 2 and 3 the kind gives the exit: 10
  // is the first and 12 the third, French rows 41 and 43. The numbering has a gap, since kind 23
  // is the twelfth exit, row 52. Names are said only in the prompter's own language: a street with
  // language 2 is read in French and dropped in German, while road numbers need no language.
  // Separators become blanks, so "Lyon/Paris" is heard as "Lyon Paris".
  const SpokenCase cases[] = {
      {"fr", {"right turn onto the A7", {.kind = 2, .subCode = 6, .roadNumber = "A7"}, "81 3 15 17 [vers la ] [A7 ]"}},
      {"fr", {"right turn if possible", {.kind = 2, .subCode = 51, .roadNumber = "A7"}, "15 17 [vers la ] [A7 ] 55"}},
      {"fr", {"700 m said as 800", {.kind = 5, .subCode = 12}, "81 9 15 16"}},
      {"fr", {"800 m", {.kind = 5, .subCode = 13}, "81 9 15 16"}},
      {"fr", {"1000 m after a pause", {.kind = 0, .subCode = 15}, "81 83 11 25"}},
      {"fr",
       {"signpost",
        {.kind = 29, .subCode = 6, .signpost = "Lyon/Paris", .signpostLanguage = 2},
        "81 3 26 17 [direction ] [Lyon Paris]"}},
      {"fr",
       {"street",
        {.kind = 1, .subCode = 6, .street = "Rue Haute", .streetLanguage = 2},
        "81 3 15 19 17 [vers la ] [Rue Haute]"}},
      {"fr", {"tunnel", {.kind = 2, .subCode = 54}, "76 77 21 41 17"}},
      {"fr", {"after the tunnel", {.kind = 4, .subCode = 58}, "75 77 15 18 16"}},
      {"fr", {"prepare", {.kind = 2, .subCode = 2}, "22 15 17"}},
      {"fr", {"roundabout soon is silent", {.kind = 12, .subCode = 2, .type = 2}, ""}},
      {"fr", {"roundabout the twelfth", {.kind = 23, .subCode = 6, .type = 2}, "81 3 40 21 52 61"}},
      {"fr", {"roundabout the third", {.kind = 12, .subCode = 1, .type = 2}, "14 40 21 43 61"}},
      {"fr", {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "81 3 15 17 20 21 42 61"}},
      {"fr", {"turn then straight on", {.kind = 25, .subCode = 6, .type = 4}, "81 3 15 17 20 25"}},
      {"fr", {"follow-up u-turn", {.kind = 2, .subCode = 6, .followUp = Follow{7, 1, 1}}, "81 3 15 17 20 56"}},
      {"fr",
       {"follow-up in the tunnel",
        {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 54}},
        "81 3 15 17 20 76 77 21 41 16"}},
      {"fr",
       {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{11, 2, 1}}, "81 3 15 17 20 40 21 42 61"}},
      {"fr", {"follow-up of an unspoken kind", {.kind = 2, .subCode = 6, .followUp = Follow{20, 1, 1}}, "81 3 15 17"}},
      {"fr",
       {"unspoken kind, then its follow-up", {.kind = 20, .subCode = 6, .followUp = Follow{2, 1, 1}}, "20 15 17"}},
      {"it", {"right turn closes with the pause", {.kind = 2, .subCode = 6}, "12 3 20 58"}},
      {"it", {"right turn at 2 km", {.kind = 2, .subCode = 25}, "20 58"}},
      {"it", {"right turn now, no road", {.kind = 2, .subCode = 1, .roadNumber = "A7"}, "15 20 58"}},
      {"it", {"second turning now", {.kind = 5, .subCode = 44}, "15 56 24 58"}},
      {"it", {"road number as text", {.kind = 2, .subCode = 6, .roadNumber = "SS16"}, "12 3 20 [sulla ] [SS16 ] 58"}},
      {"it",
       {"signpost in Italian",
        {.kind = 1, .subCode = 8, .signpost = "Bologna/Firenze", .signpostLanguage = 7},
        "12 4 21 [in direzione ] [Bologna Firenze] 58"}},
      {"it",
       {"German street not said", {.kind = 2, .subCode = 6, .street = "Hauptstr", .streetLanguage = 3}, "12 3 20 58"}},
      {"it", {"700 and 800 m alike", {.kind = 5, .subCode = 13}, "12 8 24 58"}},
      {"it", {"type 4 at 2 km is silent", {.kind = 11, .subCode = 25, .type = 4}, ""}},
      {"it", {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "12 3 20 58 63 38 42"}},
      {"it", {"roundabout kind 17: one row", {.kind = 17, .subCode = 6, .type = 2}, "12 3 17 48"}},
      {"it", {"roundabout first exit", {.kind = 10, .subCode = 6, .type = 2}, "12 3 17 40 41"}},
      {"it", {"roundabout second exit", {.kind = 11, .subCode = 6, .type = 2}, "12 3 17 38 42"}},
      {"it", {"roundabout without exit", {.kind = 2, .subCode = 6, .type = 3}, "12 3 17"}},
      {"it", {"follow-up left", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 44}}, "12 3 20 58 63 56 24 58"}},
      {"it", {"follow-up keep right", {.kind = 2, .subCode = 6, .followUp = Follow{31, 1, 1}}, "12 3 20 58 63 68"}},
      {"it", {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{17, 2, 1}}, "12 3 20 58 63 17 48"}},
      {"nl", {"right turn", {.kind = 2, .subCode = 6}, "3 12 20"}},
      {"nl", {"1000 m", {.kind = 5, .subCode = 20}, "9 12 24"}},
      {"nl", {"right turn at 2 km", {.kind = 2, .subCode = 25}, "20"}},
      {"nl", {"right turn if possible: no row for it", {.kind = 2, .subCode = 51}, "20"}},
      {"nl", {"u-turn if possible", {.kind = 7, .subCode = 51}, "29"}},
      {"nl", {"u-turn", {.kind = 7, .subCode = 6}, "3 12 28"}},
      {"nl", {"keep left", {.kind = 28, .subCode = 6}, "3 12 71"}},
      {"nl", {"keep right", {.kind = 29, .subCode = 6}, "3 12 70"}},
      {"nl", {"road number as text", {.kind = 2, .subCode = 6, .roadNumber = "A2"}, "3 12 20 [naar ] [A2 ]"}},
      {"nl",
       {"street in Dutch",
        {.kind = 5, .subCode = 6, .street = "Dorpsstraat", .streetLanguage = 5},
        "3 12 24 [naar ] [Dorpsstraat]"}},
      {"nl", {"in the tunnel", {.kind = 2, .subCode = 54, .roadNumber = "A2"}, "10 41 20"}},
      {"nl", {"roundabout now", {.kind = 0, .subCode = 1, .type = 2}, "15 17 60"}},
      {"nl", {"roundabout third exit", {.kind = 12, .subCode = 6, .type = 3}, "3 12 17 43 60"}},
      {"nl", {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "3 12 20 58 63 42 60"}},
      {"nl", {"turn then exit if possible is silent", {.kind = 11, .subCode = 51, .type = 4}, ""}},
      {"nl", {"follow-up left", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 44}}, "3 12 20 63 56 24"}},
      {"nl", {"follow-up keep left", {.kind = 2, .subCode = 6, .followUp = Follow{28, 1, 1}}, "3 12 20 63 71"}},
      {"nl", {"follow-up keep left only", {.kind = 2, .subCode = 6, .followUp = Follow{30, 1, 1}}, "3 12 20 63 69"}},
      {"nl", {"follow-up roundabout", {.kind = 2, .subCode = 6, .followUp = Follow{12, 2, 1}}, "3 12 20 63 17 43 60"}},
      {"nl", {"follow-up of type 4", {.kind = 2, .subCode = 6, .followUp = Follow{11, 4, 1}}, "3 12 20"}},
      {"es", {"right turn at 200 m", {.kind = 2, .subCode = 6}, "61 66 62 48 54"}},
      {"es", {"right turn at 250 m", {.kind = 2, .subCode = 7}, "61 67 62 48 54"}},
      {"es", {"right turn at 1000 m", {.kind = 2, .subCode = 20}, "61 75 62 48 54"}},
      {"es", {"right turn at 2 km", {.kind = 2, .subCode = 25}, "48 54"}},
      {"es", {"right turn now", {.kind = 2, .subCode = 1, .street = "Calle Mayor", .streetLanguage = 4}, "52 48 54"}},
      {"es", {"sharp left", {.kind = 4, .subCode = 2}, "40 48 50 55"}},
      {"es", {"in the tunnel", {.kind = 2, .subCode = 54}, "48 54 96"}},
      {"es", {"the second in the tunnel", {.kind = 2, .subCode = 56}, "48 22 54 96"}},
      {"es", {"after the tunnel", {.kind = 5, .subCode = 58}, "48 55 97"}},
      {"es", {"sub-code 0 is silent", {.kind = 2, .subCode = 0}, ""}},
      {"es",
       {"street in Spanish",
        {.kind = 6, .subCode = 6, .street = "Calle Mayor", .streetLanguage = 4},
        "61 66 62 48 49 55 [en la ] [Calle Mayor ]"}},
      {"es", {"u-turn if possible", {.kind = 7, .subCode = 51}, "46 47 95"}},
      {"es", {"keep left", {.kind = 28, .subCode = 6}, "61 66 62 51 55"}},
      {"es", {"roundabout third exit", {.kind = 12, .subCode = 6, .type = 2}, "61 66 62 41 23 42 43"}},
      {"es", {"roundabout without ordinal", {.kind = 2, .subCode = 6, .type = 3}, "61 66 62 41 42 43"}},
      {"es", {"turn then exit", {.kind = 11, .subCode = 6, .type = 4}, "61 66 62 48 54 38 39 41 22 42"}},
      {"es", {"turn then straight on", {.kind = 25, .subCode = 6, .type = 4}, "61 66 62 48 54 38 39 44 45"}},
      {"es", {"turn then exit soon", {.kind = 11, .subCode = 2, .type = 4}, "40 48 54"}},
      {"es", {"turn then exit at 2 km is silent", {.kind = 11, .subCode = 25, .type = 4}, ""}},
      {"es",
       {"follow-up roundabout",
        {.kind = 2, .subCode = 6, .followUp = Follow{12, 2, 1}},
        "61 66 62 48 54 38 39 41 23 42 43"}},
      {"es",
       {"follow-up roundabout without ordinal",
        {.kind = 2, .subCode = 6, .followUp = Follow{2, 3, 1}},
        "61 66 62 48 54 38 39 41 42 43"}},
      {"es",
       {"follow-up in the tunnel",
        {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 56}},
        "61 66 62 48 54 38 39 48 22 55 92"}},
      {"es",
       {"follow-up u-turn", {.kind = 2, .subCode = 6, .followUp = Follow{7, 1, 1}}, "61 66 62 48 54 38 39 46 47"}},
      {"es", {"follow-up of type 4", {.kind = 2, .subCode = 6, .followUp = Follow{11, 4, 1}}, "61 66 62 48 54"}},
      {"es",
       {"follow-up of an unspoken kind", {.kind = 2, .subCode = 6, .followUp = Follow{26, 1, 1}}, "61 66 62 48 54"}},
      {"de",
       {"right onto a road number towards a signpost",
        {.kind = 2, .subCode = 6, .roadNumber = "B27", .signpost = "Bonn/Siegburg"},
        "18 3 12 20 208 181 152 165 [richtung ] [Bonn Siegburg] 58"}},
      {"de",
       {"left now: no road phrases", {.kind = 5, .subCode = 1, .roadNumber = "B27", .street = "Hauptstr"}, "15 24 58"}},
      {"de", {"beyond the distance classes", {.kind = 2, .subCode = 25, .roadNumber = "B27"}, "20 208 181 152 165 58"}},
      {"de", {"700 m", {.kind = 0, .subCode = 12}, "18 8 12 32"}},
      {"de", {"800 m says 700", {.kind = 0, .subCode = 13}, "18 8 12 32"}},
      {"de", {"900 m says 1000", {.kind = 0, .subCode = 14}, "18 137 12 32"}},
      {"de", {"1000 m", {.kind = 0, .subCode = 15}, "18 137 12 32"}},
      {"de", {"50 m", {.kind = 0, .subCode = 3}, "18 0 12 32"}},
      {"de", {"150 m", {.kind = 7, .subCode = 5}, "18 155 123 12 28"}},
      {"de", {"a street", {.kind = 6, .subCode = 4, .street = "Am\\Markt"}, "18 155 12 25 [auf ] [Am Markt] 58"}},
      {"de",
       {"a foreign street is not said",
        {.kind = 2, .subCode = 6, .street = "Rue Royale", .streetLanguage = 2},
        "18 3 12 20 58"}},
      {"de",
       {"a road number without a number gives way to the street",
        {.kind = 2, .subCode = 6, .roadNumber = "B", .street = "Ring"},
        "18 3 12 20 [auf ] [Ring] 58"}},
      {"de",
       {"a signpost wins over the street",
        {.kind = 3, .subCode = 8, .signpost = "Ulm", .street = "Ring"},
        "18 4 12 22 [richtung ] [Ulm] 58"}},
      {"de",
       {"road-number letters: case, umlaut and blanks",
        {.kind = 4, .subCode = 9, .roadNumber = "l\xe4-b 12"},
        "18 5 12 26 208 191 181 112 58"}},
      {"de",
       {"tunnel at the first turning is still no tunnel case",
        {.kind = 1, .subCode = 55, .street = "Ring"},
        "10 41 21 [auf ] [Ring] 58"}},
      {"de", {"in the tunnel", {.kind = 1, .subCode = 54, .street = "Ring"}, "10 41 21 58"}},
      {"de",
       {"after the tunnel on a motorway", {.kind = 2, .subCode = 58, .roadKind = 0, .roadNumber = "A8"}, "11 20 58"}},
      {"de", {"if possible, U-turn", {.kind = 7, .subCode = 51}, "29 28"}},
      {"de", {"after the roundabout", {.kind = 0, .subCode = 52}, "81 32"}},
      {"de", {"keep left with a road", {.kind = 28, .subCode = 5, .roadNumber = "A8"}, "18 155 123 12 69 208 180 108"}},
      {"de", {"keep right now", {.kind = 29, .subCode = 1, .roadNumber = "A8"}, "15 68"}},
      // The names end these lists: as recordings, the last flag goes to the direction.
      {"de", {"keep left onto a street", {.kind = 28, .subCode = 6, .street = "Ring"}, "18 3 12 69 [auf ] [Ring]"}},
      {"de",
       {"keep right towards a signpost",
        {.kind = 29, .subCode = 6, .signpost = "Ulm"},
        "18 3 12 68 [richtung ] [Ulm]"}},
      {"de", {"a kind that is not spoken", {.kind = 33, .subCode = 3}, ""}},
      {"de", {"no sub-code", {.kind = 2, .subCode = 0}, ""}},
      {"de", {"a negative sub-code", {.kind = 2, .subCode = -3}, ""}},
      {"de", {"roundabout third exit", {.kind = 12, .subCode = 6, .type = 2}, "18 3 12 17 43 60"}},
      {"de", {"roundabout first exit now", {.kind = 10, .subCode = 1, .type = 3}, "15 17 41 60"}},
      {"de", {"motorway exit then the second", {.kind = 11, .subCode = 6, .type = 4}, "18 3 12 20 58 63 42 60"}},
      {"de", {"motorway exit soon", {.kind = 11, .subCode = 2, .type = 4}, "64 20 58"}},
      {"de", {"motorway exit then straight on", {.kind = 25, .subCode = 6, .type = 4}, "18 3 12 20 58 63 32"}},
      {"de", {"motorway exit without a distance is silent", {.kind = 11, .subCode = 25, .type = 4}, ""}},
      {"de",
       {"motorway exit ignores a follow-up",
        {.kind = 14, .subCode = 6, .type = 4, .followUp = Follow{5, 1, 1}},
        "18 3 12 20 58 63"}},
      {"gb", {"right turn at 200 m", {.kind = 2, .subCode = 6}, "23 15 3 81"}},
      {"gb", {"right turn at 2 km", {.kind = 2, .subCode = 25}, "23"}},
      {"gb", {"right turn soon", {.kind = 2, .subCode = 2}, "78 23 14"}},
      {"gb", {"left turn in the tunnel", {.kind = 5, .subCode = 54}, "41 93 91"}},
      {"gb",
       {"right turn onto a numbered road",
        {.kind = 2, .subCode = 6, .roadNumber = "A7", .signpost = "Leeds/York", .signpostLanguage = 1},
        "23 [onto ] [A7 ] [towards ] [Leeds York] 15 3 81"}},
      {"gb",
       {"signpost in another language",
        {.kind = 2, .subCode = 6, .signpost = "Lyon", .signpostLanguage = 2},
        "23 15 3 81"}},
      {"gb", {"roundabout kind 12 at 200 m", {.kind = 12, .subCode = 6, .type = 2}, "22 3 82 20 43 54"}},
      {"gb", {"roundabout now", {.kind = 12, .subCode = 1, .type = 2}, "22 43 54"}},
      {"gb", {"roundabout soon", {.kind = 12, .subCode = 2, .type = 2}, ""}},
      {"gb", {"u-turn follow-up", {.kind = 2, .subCode = 6, .followUp = Follow{7, 1, 1}}, "23 15 3 81 56 29 80"}},
      {"gb", {"tunnel follow-up", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 54}}, "23 15 3 81 56 41 93 91"}},
      {"gb",
       {"roundabout follow-up", {.kind = 2, .subCode = 6, .followUp = Follow{12, 2, 1}}, "23 15 3 81 56 43 54 22 80"}},
      {"gb", {"turn then exit, type 4", {.kind = 11, .subCode = 6, .type = 4}, "23 15 3 81 56 42 54"}},
      {"gb", {"unspoken kind", {.kind = 20, .subCode = 6, .followUp = Follow{7, 1, 1}}, ""}},
      {"us",
       {"road names are not said",
        {.kind = 2,
         .subCode = 6,
         .roadNumber = "I5",
         .signpost = "Reno",
         .signpostLanguage = 1,
         .street = "Main St",
         .streetLanguage = 1},
        "23 15 3 81"}},
      {"us", {"tunnel follow-up", {.kind = 2, .subCode = 6, .followUp = Follow{5, 1, 54}}, "23 15 3 81 56 41 93 91"}},
  };
  // Neighbouring distances can share a phrase. German says sub-codes 12 and 13 with row 8, and 14
  // and 15 with row 137. German road numbers are spelled out: A is row 180, B is 181 and L is 191,
  // in either case, so "l\xe4-b 12" gives 191 181 112, with the umlaut, the hyphen and the blank
  // dropped. A road number without digits, such as "B", gives way to the street. With sub-code 1
  // the road is not said in these cases.
  CheckSpoken(cases);
}

// The sentences before a motorway: keep on it, change it or its direction, leave it.
TEST(SpeechCapablePrompterTest, Motorway) {
  // Road kind 0 brings these sentences; with the default the Dutch right turn ends in row 20, with
  // 0 in row 38. The flags choose the wording: none set means leaving, keepOn alone means staying,
  // keepOn with changeMotorway means another motorway, and keepOn with changeDirection means the
  // other direction. Type 4 adds what comes after: German leaves with 18 3 12 38 33 and goes on
  // with 42 60 for the second exit.
  const SpokenCase cases[] = {
      {"fr",
       {"type 1 leave", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A6"}, "81 3 84 [direction ] [A6 ]"}},
      {"fr",
       {"type 1 stay on this motorway", {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1}, "81 3 26 17 59 62 63"}},
      {"fr",
       {"type 1 change motorway",
        {.kind = 28, .subCode = 6, .roadKind = 0, .roadNumber = "A7", .keepOn = 1, .changeMotorway = 1},
        "81 3 26 16 59 [changer vers la ] [A7 ]"}},
      {"fr",
       {"type 1 change direction",
        {.kind = 7, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "81 3 56 59 60 80"}},
      {"fr", {"type 1 straight on", {.kind = 0, .subCode = 6, .roadKind = 0, .keepOn = 1}, "81 3 25 59 85"}},
      {"fr", {"type 1 sharp turn is ordinary", {.kind = 3, .subCode = 6, .roadKind = 0}, "81 3 15 18 17"}},
      {"fr", {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "81 3 84 20 21 41 61"}},
      {"fr",
       {"type 4 stay",
        {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A7", .keepOn = 1},
        "21 41 61 81 3 [rester sur la ] [A7 ]"}},
      {"fr",
       {"type 4 change direction",
        {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "25 81 3 59 60 80"}},
      {"fr",
       {"type 4 leave soon",
        {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A6"},
        "22 84 [direction ] [A6 ] [ ]"}},
      {"it",
       {"type 1 leave",
        {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A14"},
        "12 3 39 [in direzione ] [A14 ]"}},
      {"it", {"type 1 leave without road", {.kind = 5, .subCode = 6, .roadKind = 0}, "12 3 39"}},
      {"it",
       {"type 1 follow the road number",
        {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A1", .keepOn = 1},
        "12 3 [e seguire la ] [A1 ] 33 68"}},
      {"it",
       {"type 1 change to a motorway",
        {.kind = 28,
         .subCode = 6,
         .roadKind = 0,
         .roadNumber = "A1",
         .signpost = "Milano",
         .signpostLanguage = 7,
         .keepOn = 1,
         .changeMotorway = 1},
        "12 3 [cambiare sulla ] [A1 ] [in direzione ] [Milano] 33 69"}},
      {"it",
       {"type 1 change direction",
        {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "12 3 35 33 68"}},
      {"it", {"type 1 without road number", {.kind = 1, .subCode = 6, .roadKind = 0, .keepOn = 1}, "12 3 34 33 68"}},
      {"it", {"type 1 straight on is ordinary", {.kind = 0, .subCode = 6, .roadKind = 0}, "12 3 32"}},
      {"it", {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "12 3 39 63 40 41"}},
      {"it", {"type 4 stay", {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1}, "12 3 34 32"}},
      {"it",
       {"type 4 stay, no exit phrase", {.kind = 1, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1}, "12 3 34 33"}},
      {"it",
       {"type 4 leave soon",
        {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A14"},
        "64 39 [in direzione ] [A14 ]"}},
      {"it",
       {"no distance: only the follow-up",
        {.kind = 2, .subCode = 25, .roadKind = 0, .followUp = Follow{5, 1, 1}},
        "63 24 58"}},
      {"nl",
       {"type 1 leave keeping left",
        {.kind = 28, .subCode = 6, .roadKind = 0, .roadNumber = "A2"},
        "3 12 38 [richting ] [A2 ] 37"}},
      {"nl", {"type 1 leave", {.kind = 2, .subCode = 6, .roadKind = 0}, "3 12 38"}},
      {"nl",
       {"type 1 follow the road number",
        {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A2", .keepOn = 1},
        "3 12 [de ] [A2 ] [verder volgen ] 36"}},
      {"nl",
       {"type 1 change to a motorway",
        {.kind = 5,
         .subCode = 6,
         .roadKind = 0,
         .roadNumber = "A12",
         .signpost = "Utrecht",
         .signpostLanguage = 5,
         .keepOn = 1,
         .changeMotorway = 1},
        "3 12 [naar de ] [A12 ] [richting ] [Utrecht] [gaan ] 37"}},
      {"nl", {"type 1 straight on", {.kind = 0, .subCode = 6, .roadKind = 0, .keepOn = 1}, "3 12 34 33 32"}},
      {"nl", {"type 1 straight on leaving is ordinary", {.kind = 0, .subCode = 6, .roadKind = 0}, "3 12 32"}},
      {"nl",
       {"type 1 change direction",
        {.kind = 29, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "3 12 35 36"}},
      {"nl", {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "3 12 38 63 41 60"}},
      {"nl",
       {"type 4 stay",
        {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A2", .keepOn = 1},
        "3 12 [de ] [A2 ] [verder volgen ] 33 32"}},
      {"nl",
       {"type 4 leave soon",
        {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A2"},
        "64 38 [richting ] [A2 ]"}},
      {"nl", {"type 4 stay soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1}, "64 34 35"}},
      {"es", {"leave", {.kind = 2, .subCode = 6, .roadKind = 0, .roadNumber = "A4"}, "61 66 62 59 58"}},
      {"es",
       {"change direction",
        {.kind = 2, .subCode = 6, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "61 66 62 46 47 60 51 54"}},
      {"es",
       {"change motorway",
        {.kind = 5, .subCode = 6, .roadKind = 0, .roadNumber = "A4", .keepOn = 1, .changeMotorway = 1},
        "61 66 62 46 57 [en direcci\xf3n ] [A4 ] 60 51 55"}},
      {"es",
       {"follow",
        {.kind = 0, .subCode = 6, .roadKind = 0, .signpost = "Sevilla", .signpostLanguage = 4, .keepOn = 1},
        "61 66 62 44 58 [en direcci\xf3n ] [Sevilla ] 60 44 45"}},
      {"es", {"type 4 leave", {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0}, "61 66 62 59 58 38 39 41 21 42"}},
      {"es",
       {"type 4 follow",
        {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "A4", .keepOn = 1},
        "61 66 62 44 58 [en direcci\xf3n ] [A4 ] 38 39 44 45"}},
      {"es", {"type 4 leave soon", {.kind = 10, .subCode = 2, .type = 4, .roadKind = 0}, "40 59 58"}},
      {"es",
       {"roundabout keeps its phrasing", {.kind = 12, .subCode = 6, .type = 2, .roadKind = 0}, "61 66 62 41 23 42 43"}},
      // de: With the next road a motorway, the manoeuvre is said as staying on it, changing it or leaving it.
      {"de",
       {"straight on, following the A8",
        {.kind = 0, .subCode = 9, .roadKind = 0, .roadNumber = "A8", .keepOn = 1},
        "18 5 12 207 180 108 206 33 32"}},
      {"de",
       {"straight on, onto another motorway towards a signpost",
        {.kind = 0,
         .subCode = 9,
         .roadKind = 0,
         .roadNumber = "A8",
         .signpost = "Ulm",
         .keepOn = 1,
         .changeMotorway = 1},
        "18 5 12 208 180 108 [richtung ] [Ulm] 209 33 32"}},
      {"de",
       {"straight on leaving the motorway is ordinary",
        {.kind = 0, .subCode = 9, .roadKind = 0, .roadNumber = "A8"},
        "18 5 12 32"}},
      {"de",
       {"right, leaving towards road and signpost",
        {.kind = 2, .subCode = 10, .roadKind = 0, .roadNumber = "A8", .signpost = "Stuttgart"},
        "18 6 12 210 61 [richtung ] [A8 ] [Stuttgart ] 211"}},
      {"de", {"left, leaving without road or signpost", {.kind = 6, .subCode = 10, .roadKind = 0}, "18 6 12 210 211"}},
      {"de",
       {"left, changing direction",
        {.kind = 5, .subCode = 10, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "18 6 12 35 33 69"}},
      {"de",
       {"keep right onto another motorway without a number",
        {.kind = 29, .subCode = 10, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
        "18 6 12 39 209 33 68"}},
      {"de",
       {"half right, road number without a number",
        {.kind = 1, .subCode = 10, .roadKind = 0, .roadNumber = "A", .keepOn = 1},
        "18 6 12 207 180 91 33 68"}},
      {"de", {"a U-turn is ordinary", {.kind = 7, .subCode = 10, .roadKind = 0, .keepOn = 1}, "18 6 12 28"}},
      {"de", {"a roundabout is ordinary", {.kind = 11, .subCode = 10, .type = 2, .roadKind = 0}, "18 6 12 17 42 60"}},
      {"de", {"type 4 soon, leaving", {.kind = 11, .subCode = 2, .type = 4, .roadKind = 0}, "64 210 211"}},
      {"de",
       {"type 4 soon, changing direction",
        {.kind = 11, .subCode = 2, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "64 35"}},
      {"de",
       {"type 4 soon, onto the A7",
        {.kind = 11, .subCode = 2, .type = 4, .roadKind = 0, .roadNumber = "A7", .keepOn = 1, .changeMotorway = 1},
        "64 208 180 107 209"}},
      {"de",
       {"type 4 leaving, then the second exit",
        {.kind = 11, .subCode = 6, .type = 4, .roadKind = 0},
        "18 3 12 38 33 42 60"}},
      {"de",
       {"type 4 staying, then straight on",
        {.kind = 25, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1},
        "18 3 12 39 209 33 32"}},
      {"de",
       {"type 4 changing direction, other kind",
        {.kind = 20, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "18 3 12 35 33"}},
      {"de", {"no distance: silent", {.kind = 5, .subCode = 25, .roadKind = 0, .keepOn = 1}, ""}},
      {"de",
       {"no distance: the follow-up alone",
        {.kind = 5, .subCode = 25, .roadKind = 0, .keepOn = 1, .followUp = Follow{5, 1, 1}},
        "63 24 58"}},
      {"us",
       {"type 4 leave",
        {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .roadNumber = "I5"},
        "36 40 15 3 81 56 41 54"}},
      {"us",
       {"type 4 change direction",
        {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
        "79 68 15 3 81 16 41 54"}},
      {"us",
       {"type 4 change motorways",
        {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
        "35 15 3 81 16 41 54"}},
      {"us",
       {"type 4 follow this motorway",
        {.kind = 10, .subCode = 6, .type = 4, .roadKind = 0, .keepOn = 1},
        "33 58 41 54 15 3 81"}},
  };
  // Some manoeuvres keep their ordinary wording on a motorway: in German a U-turn, a roundabout,
  // and straight on without keepOn. The word order also differs by language: French and American
  // English may name the exit before the distance, as in 21 41 61 81 3. At sub-code 25 the German
  // and Italian sentence is dropped and a follow-up is announced alone, 63 24 58.
  CheckSpoken(cases);
}

// The sentences a prompter speaks for a notice with a speech voice: the texts it hands the speech
// engine, one blank between two, an announcement a sentence.
std::vector<std::string> SpokenSentences(PhrasePlayer& prompter, prompttest::LoggingSoundService& sound,
                                         const char* locale, const prompttest::NoticeFields& notice) {
  // Speech and the list of voices have to be in place before the voice is selected, as the
  // selection works on this sound service.
  sound.tts = true;
  // Assigning replaces the whole list, so repeated calls on the same service do not pile up
  // voices. The single entry has the locale that is requested next.
  sound.voices = {{locale, true}};
  // Done on every call, also in the sweep, where one prompter speaks many notices. The function
  // thus needs no preparation by its caller beyond a prompter and its matching locale.
  prompter.SelectTtsVoice(&sound, locale);
  // Cleared after the selection and before the announcement, so the entries read below come from
  // this notice alone and not from the selection or from an earlier call.
  sound.log.clear();
  // Runs the notice through the prompter and fills the log. A notice the prompter has no words for
  // leaves no spoken entry, and the function then returns an empty list.
  prompttest::Announce(prompter, notice, 500);
  std::vector<std::string> sentences;
  std::string sentence;
  // A copy, because the end mark is cut off below; the log itself stays as it was written.
  for (std::string entry : sound.log) {
    // The mark is seven characters long. The size test comes first because the subtraction is
    // unsigned and would wrap for a shorter entry. "say follow (last)" has 17 characters, so the
    // comparison starts at 10, right behind "follow".
    const bool last = entry.size() >= 7 && entry.compare(entry.size() - 7, 7, " (last)") == 0;
    // Cut before the text is split into words, or "(last)" would be read as a word of the
    // sentence.
    if (last) entry.resize(entry.size() - 7);
    // rfind from position 0 is a test for the beginning of the entry. Other entries are passed
    // over before the end mark is used, so only a spoken text can close a sentence.
    if (entry.rfind("say ", 0) != 0) continue;
    // Skips the four characters of "say ". The stream then splits the text at white space.
    std::istringstream words(entry.substr(4));
    // Phrases carry their own blanks, for instance "vers la " followed by "A7 ". Splitting them
    // into words and joining these with one blank gives "vers la A7", whatever blanks stood at the
    // ends. A text of blanks alone adds nothing.
    for (std::string word; words >> word;) sentence += (sentence.empty() ? "" : " ") + word;
    // After the move the string's content is unspecified, so it is cleared before the next
    // announcement is collected. The comma keeps both steps under the one condition. This is how a
    // notice with two announcements gives two sentences.
    if (last) sentences.push_back(std::move(sentence)), sentence.clear();
  }
  // Words that were not closed by an end mark are returned as a sentence too, so they are still
  // compared and checked instead of being lost.
  if (!sentence.empty()) sentences.push_back(sentence);
  return sentences;
}

// Works on its own copy, so the word quoted in a fault message keeps its capitals.
std::string Lowered(std::string word) {
  // The texts hold bytes above 0x7f, such as \xe0, which are negative where char is signed.
  // std::tolower is defined only for unsigned char values and EOF, hence the cast. In the C locale
  // just A to Z change; accented capitals stay as they are.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// What is wrong with a sentence of the language, or empty: a word said twice in a row ("soon
// soon"), in English a capital inside the sentence ("follow the Road"), in French a command form
// after "a" where the infinitive belongs ("preparez-vous a serrez").
std::string SentenceFault(const std::string& language, const std::string& sentence) {
  // Splitting at white space leaves punctuation attached to the word before it, so "now," and
  // "now" count as different words.
  std::istringstream in(sentence);
  std::vector<std::string> words;
  // Extraction never yields an empty word, which is why the first character can be read below
  // without a test.
  for (std::string word; in >> word;) words.push_back(word);
  // Starts at the second word since each test looks at the word before or at a position inside the
  // sentence. The first word may thus have a capital, and a sentence of one word or none has no
  // fault. The first fault found ends the search, so a sentence counts once at most.
  for (std::size_t i = 1; i < words.size(); ++i) {
    // Compared without regard to case, so "Soon soon" is found as well. This goes for every
    // language, numbers included: "200 200" would be a fault.
    if (Lowered(words[i]) == Lowered(words[i - 1])) return "\"" + words[i] + "\" twice";
    const bool english = language == "gb" || language == "us";
    // "U-turn" is the one word allowed a capital, and it has to match exactly. "do a U-turn after
    // 200 meters" passes, "follow the Road" does not. A road name such as A7 would fail too, so
    // this test suits notices that name no road.
    if (english && words[i] != "U-turn" && std::isupper(static_cast<unsigned char>(words[i][0]))) {
      return "a capital in \"" + words[i] + "\"";
    }
    // \xe0 is the Latin-1 byte of the French preposition. The length test keeps the unsigned
    // subtraction from wrapping. After it "serrer" passes and "serrez" is a fault, while "200
    // m\xe8tres serrez" is fine because another word stands before the verb. The test goes by
    // spelling alone.
    if (language == "fr" && words[i - 1] == "\xe0" && words[i].size() > 2 &&
        words[i].compare(words[i].size() - 2, 2, "ez") == 0) {
      return "\"" + words[i] + "\" after \"\xe0\"";
    }
  }
  // An empty string, which the sweep reads as no fault. German sentences get here unless a word is
  // repeated, as the other two tests are for English and French.
  return {};
}

// The four languages the speech engine speaks on the default device say every notice as a
// person would: a sweep over the notices a drive can bring, and the sentences that were heard
// wrong.
TEST(SpeechCapablePrompterTest, SentencesReadAsAPersonWouldSayThem) {
  // Needed to call MakeSpokenPrompter. None of the languages used in this test passes it on to its
  // prompter.
  prompttest::FakeEventCatalog eventTypes;
  // These rows fix the complete wording, where the sweep further down looks just for patterns. A
  // sentence can be free of the three faults and still be wrong, so a wording that matters belongs
  // here.
  const struct {
    const char* language;
    prompttest::NoticeFields notice;
    // Accented letters are written as Latin-1 bytes. A hex escape takes in every hex digit that
    // follows, so a letter from a to f directly behind one would become part of it; the text would
    // have to be split into two literals there.
    const char* sentence;
  } heard[] = {
      {"gb", {.subCode = 2, .type = 6}, "you will leave the area of the loaded map soon"},
      {"gb", {.subCode = 1, .type = 6}, "you are leaving the area of the loaded map now"},
      {"us", {.kind = 32, .subCode = 53}, "follow the road until further instructions"},
      {"us", {.kind = 7, .subCode = 6}, "do a U-turn after 200 meters"},
      {"fr", {.kind = 28, .subCode = 2}, "pr\xe9parez-vous \xe0 serrer \xe0 gauche"},
      {"fr", {.kind = 29, .subCode = 6}, "\xe0 200 m\xe8tres serrez \xe0 droite"},
  };
  // A new prompter and sound service for each row, so one sentence cannot influence the next.
  for (const auto& h : heard) {
    // Names the language and the wanted sentence in a failure, as the rows have no names of their
    // own.
    SCOPED_TRACE(std::string(h.language) + ": " + h.sentence);
    prompttest::LoggingSoundService sound;
    const char* locale = nullptr;
    const std::unique_ptr<PhrasePlayer> prompter = MakeSpokenPrompter(h.language, &eventTypes, &locale);
    // Compared with a list of exactly one sentence: silence fails, and so does a second
    // announcement, even if the first has the right words.
    EXPECT_EQ(SpokenSentences(*prompter, sound, locale, h.notice), std::vector<std::string>{h.sentence});
  }

  // A choice from the values the tables above use and some between them: distances from near to
  // far, 44 for the second turning, 51 for "if possible", 53 for the open-ended road, 54 and 56 in
  // a tunnel, 58 after it, and 59 for a map already left.
  const int subCodes[] = {1, 2, 3, 4, 5, 6, 8, 10, 13, 15, 20, 25, 27, 33, 34, 44, 45, 51, 53, 54, 56, 57, 58, 59};
  // For each language the loops make 13 types x 34 kinds x 24 sub-codes x 2 road kinds x 2 keepOn
  // values, that is 42432 notices. Another value in a list multiplies the running time
  // accordingly.
  for (const char* language : {"gb", "us", "fr", "de"}) {
    prompttest::LoggingSoundService sound;
    const char* locale = nullptr;
    // One prompter speaks all the notices of its language, unlike in the tables, where each case
    // gets a new one. SpokenSentences empties the log each time, so sentences do not mix.
    const std::unique_ptr<PhrasePlayer> prompter = MakeSpokenPrompter(language, &eventTypes, &locale);
    // Counted over the whole sweep of one language and started again for the next.
    int faults = 0;
    // Types 13 and 14, the traffic notice and the missing alternative route, are not swept; the
    // tables above have cases for them.
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 17}) {
      // Runs through the kinds without gaps, including those a prompter has no phrase for, such as
      // 33 in German. Such notices may stay silent.
      for (int kind = 0; kind <= 33; ++kind) {
        for (int subCode : subCodes) {
          // 0 brings in the motorway sentences, as in the motorway table; with 3 the same
          // manoeuvre is tried on another kind of road.
          for (int roadKind : {0, 3}) {
            // Together with road kind 0 this switches between leaving the motorway and staying on
            // it. The two change flags are not varied here.
            for (std::uint8_t keepOn : {0, 1}) {
              // Sets no road number, signpost or street. Names would bring capitals into the
              // English sentences, which SentenceFault would report.
              prompttest::NoticeFields notice{.kind = kind, .subCode = subCode, .type = type, .roadKind = roadKind};
              notice.keepOn = keepOn;
              // A silent notice gives an empty list and passes, so the sweep judges what is said
              // and not whether something is said. Expected silence is checked in the tables.
              for (const std::string& sentence : SpokenSentences(*prompter, sound, locale, notice)) {
                const std::string fault = SentenceFault(language, sentence);
                // The order of the conditions matters: the count goes up only for a real fault,
                // and it goes on past ten while the messages stop there. One bad phrase can turn
                // up in thousands of notices and would otherwise flood the output.
                if (!fault.empty() && ++faults <= 10) {
                  // ADD_FAILURE does not end the test, so the sweep goes on. The message holds the
                  // values needed to repeat the notice as a row of the table above. keepOn is
                  // converted to int because a stream prints a std::uint8_t as a character.
                  ADD_FAILURE() << language << " kind " << kind << " sub-code " << subCode << " type " << type
                                << " road kind " << roadKind << " keep on " << int(keepOn) << ": " << fault
                                << " in \"" << sentence << "\"";
                }
              }
            }
          }
        }
      }
    }
    // Reports the full number of faults of a language, including those beyond the ten printed:
    // with 25 faults there are ten messages and this comparison of 25 with 0. It does not stop the
    // test, so the remaining languages are still swept.
    EXPECT_EQ(faults, 0) << language;
  }
}

}  // namespace
