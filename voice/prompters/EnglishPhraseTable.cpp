/*
 * Stores the British phrases as a constant array and answers lookups by phrase number with either
 * the recording path or the speech text. The number is the array index, and EnglishVoicePrompter
 * names the same indexes as constants or computes them, so a row can be reworded in place but not
 * moved. Two runs must stay unbroken for that arithmetic: rows 41 to 52, "take the first " to
 * "take the twelfth ", and rows 69 to 77, "for 1 " to "for 9 ". Both getters share one range check
 * and return pointers into static data, which the caller must not free.
 */
#include "voice/prompters/EnglishPhraseTable.h"

namespace {

// Two plain string pointers, so the whole array can be built at compile time. Both members refer
// to string literals, and a copy of a row shares them.
struct Row {
  // Different rows may name the same file: 15 and 17 share after.wav, 64 and 86 share
  // destnotreach.wav. The path is therefore no key for finding a row.
  const char* wav;   // relative to the language's audio folder; "Audio\" for an unused row
  // An empty text is the dependable sign of an unused row: row 21 has the path "Audio\.wav"
  // instead of the bare folder, but its text is empty like that of the others.
  const char* text;  // spoken with a speech voice
};

// Rows 81 and 82 (and 94 and 97) are the slow and the fast recording of one unit word: the slow
// one follows "after", the fast one a distance at a roundabout. Row 100 answers a notice that no
// alternative route can be calculated.
constexpr Row kPhraseRows[EnglishPhraseTable::kRows] = {
    {"Audio\\50.wav", "50 "},  // 0
    {"Audio\\100.wav", "100 "},  // 1
    {"Audio\\150.wav", "150 "},  // 2
    {"Audio\\200.wav", "200 "},  // 3
    {"Audio\\300.wav", "300 "},  // 4
    {"Audio\\400.wav", "400 "},  // 5
    {"Audio\\500.wav", "500 "},  // 6
    {"Audio\\600.wav", "600 "},  // 7
    {"Audio\\700.wav", "700 "},  // 8
    {"Audio\\1000.wav", "1000 "},  // 9
    {"Audio\\ifpossible.wav", "when it is possible "},  // 10
    {"Audio\\1500.wav", "1500 "},  // 11
    {"Audio\\", ""},  // 12
    {"Audio\\now.wav", "now "},  // 13
    {"Audio\\soon.wav", "soon "},  // 14
    {"Audio\\after.wav", "after "},  // 15
    {"Audio\\therefore.wav", "therefore "},  // 16
    {"Audio\\after.wav", "after "},  // 17
    {"Audio\\", ""},  // 18
    {"Audio\\", ""},  // 19
    {"Audio\\ahead.wav", "ahead "},  // 20
    {"Audio\\.wav", ""},  // 21
    {"Audio\\attheroundabout.wav", "at the roundabout "},  // 22
    {"Audio\\turnright.wav", "turn right "},  // 23
    {"Audio\\turnhright.wav", "turn half right "},  // 24
    {"Audio\\turnsright.wav", "turn sharp right "},  // 25
    {"Audio\\turnleft.wav", "turn left "},  // 26
    {"Audio\\turnhleft.wav", "turn half left "},  // 27
    {"Audio\\turnsleft.wav", "turn sharp left "},  // 28
    {"Audio\\doauturn.wav", "do a u turn "},  // 29
    {"Audio\\", ""},  // 30
    {"Audio\\gostraightahead.wav", "go straight on "},  // 31
    {"Audio\\", ""},  // 32
    {"Audio\\to.wav", "to "},  // 33
    {"Audio\\", ""},  // 34
    {"Audio\\changemotorways.wav", "change motorways "},  // 35
    {"Audio\\leave.wav", "leave "},  // 36
    {"Audio\\", ""},  // 37
    {"Audio\\", ""},  // 38
    {"Audio\\", ""},  // 39
    {"Audio\\themotorway.wav", "the motorway "},  // 40
    {"Audio\\take1st.wav", "take the first "},  // 41
    {"Audio\\take2nd.wav", "take the second "},  // 42
    {"Audio\\take3rd.wav", "take the third "},  // 43
    {"Audio\\take4th.wav", "take the fourth "},  // 44
    {"Audio\\take5th.wav", "take the fifth "},  // 45
    {"Audio\\take6th.wav", "take the sixth "},  // 46
    {"Audio\\take7th.wav", "take the seventh "},  // 47
    {"Audio\\take8th.wav", "take the eigth "},  // 48
    {"Audio\\take9th.wav", "take the ninth "},  // 49
    {"Audio\\take10th.wav", "take the tenth "},  // 50
    {"Audio\\take11th.wav", "take the eleventh "},  // 51
    {"Audio\\take12th.wav", "take the twelfth "},  // 52
    {"Audio\\", ""},  // 53
    {"Audio\\exit.wav", "exit "},  // 54
    {"Audio\\", ""},  // 55
    {"Audio\\then.wav", "then "},  // 56
    {"Audio\\followroad.wav", "follow the road "},  // 57
    {"Audio\\followthismotorway.wav", "follow this motorway "},  // 58
    {"Audio\\further.wav", "until further instructions "},  // 59
    {"Audio\\", ""},  // 60
    {"Audio\\bareright.wav", "bare right "},  // 61
    {"Audio\\bareleft.wav", "bare left "},  // 62
    {"Audio\\destreached.wav", "you have reached your destination "},  // 63
    {"Audio\\destnotreach.wav", "the selected destination cannot be reached directly "},  // 64
    {"Audio\\leavingmap.wav", "you are leaving the area of the loaded map "},  // 65
    {"Audio\\willleavemap.wav", "you will leave the area of the loaded map "},  // 66
    {"Audio\\guidanceends.wav", "the route guidance ends now "},  // 67
    {"Audio\\direction.wav", "direction "},  // 68
    {"Audio\\for1.wav", "for 1 "},  // 69
    {"Audio\\for2.wav", "for 2 "},  // 70
    {"Audio\\for3.wav", "for 3 "},  // 71
    {"Audio\\for4.wav", "for 4 "},  // 72
    {"Audio\\for5.wav", "for 5 "},  // 73
    {"Audio\\for6.wav", "for 6 "},  // 74
    {"Audio\\for7.wav", "for 7 "},  // 75
    {"Audio\\for8.wav", "for 8 "},  // 76
    {"Audio\\for9.wav", "for 9 "},  // 77
    {"Audio\\prepare.wav", "prepare to "},  // 78
    {"Audio\\change.wav", "change "},  // 79
    {"Audio\\immediatly.wav", "immediately "},  // 80
    {"Audio\\metersslow.wav", "meters"},  // 81
    {"Audio\\metersfast.wav", "meters"},  // 82
    {"Audio\\destindirshown.wav", "the destination is in the direction of the arrow "},  // 83
    {"Audio\\routeibcalculated.wav", "the route is being calculated "},  // 84
    {"Audio\\routehbcalculated.wav", "the route has been calculated "},  // 85
    {"Audio\\destnotreach.wav", "the selected destination cannot be reached directly "},  // 86
    {"Audio\\confirmdestination.wav", "please confirm the destination "},  // 87
    {"Audio\\adressinfoambigous.wav", "the address information is ambiguous "},  // 88
    {"Audio\\overspeedlimit_gb.wav", "please observe the speed limit "},  // 89
    {"Audio\\afterthetunnel.wav", "after the tunnel "},  // 90
    {"Audio\\insidethetunnel.wav", "inside the tunnel "},  // 91
    {"Audio\\ontheright.wav", "on the right "},  // 92
    {"Audio\\ontheleft.wav", "on the left "},  // 93
    {"Audio\\yards.wav", "yards"},  // 94
    {"Audio\\miles.wav", "miles "},  // 95
    {"Audio\\km.wav", "kilometers "},  // 96
    {"Audio\\yardsfast.wav", "yards"},  // 97
    {"Audio\\routehasbeenupdated3.wav", "your route has been updated "},  // 98
    {"Audio\\routecontainstrafficdissruptions.wav", "note, there are traffic disruptions on the route "},  // 99
    {"Audio\\keineausweichroute.wav", "no alternative route can be calculated "},  // 100
};

}  // namespace

// The base receives only the two joining words and the language code, not the rows; those are
// reached through the overridden getters. While the base constructor runs, these overrides are not
// yet in effect, so it could not read a row at that point. EnglishVoicePrompter compares the same
// language code with a notice's extra value before it speaks signpost text.
EnglishPhraseTable::EnglishPhraseTable() : PhraseTable("onto ", "towards ", kLanguageId) {}

// Valid numbers are 0 to 100; a negative number or one from 101 up gives null instead of reading
// past the array. The prompter's rows for American sentences only, such as 102 and 103, fall
// outside this range. An unused row is still in range and gives its placeholder path, so a null
// test alone does not tell whether there is something to play.
const char* EnglishPhraseTable::GetWav(int id) const { return id >= 0 && id < kRows ? kPhraseRows[id].wav : nullptr; }

// Uses the same bounds as GetWav, so both getters accept and refuse the same numbers. An unused
// row gives an empty string, not null, so a caller has to allow for both.
const char* EnglishPhraseTable::GetRowText(int id) const {
  return id >= 0 && id < kRows ? kPhraseRows[id].text : nullptr;
}
