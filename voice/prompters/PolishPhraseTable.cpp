/*
 * Holds the Polish recordings as one constant array and hands out a view of it. A row's position
 * is its id: PolishVoicePrompter.cpp addresses rows by number, so inserting, removing or moving
 * one shifts what later ids play. Some ids are calculated. Rows 13 to 25 repeat the distances of
 * rows 0 to 12, so distance row 5 (300) becomes 13 + 5 = 18 after "za". Rows 66 to 83 run from 2
 * to 19 kilometres, so 5 km is 66 + 5 - 2 = 69. A new recording is best added at the end, together
 * with a higher kRows.
 */
#include "voice/prompters/PolishPhraseTable.h"

namespace {

// Code page 1250.
constexpr WavPhraseRow kPolishRows[PolishPhraseTable::kRows] = {
    {"Audio\\50_1 (nach 'po).wav", ""},  // 0
    {"Audio\\100_1 (nach 'po).wav", ""},  // 1
    {"Audio\\150_1 (nach 'po).wav", ""},  // 2
    {"Audio\\200_1 (nach 'po).wav", ""},  // 3
    {"Audio\\250_1 (nach 'po).wav", ""},  // 4
    {"Audio\\300_1 (nach 'po).wav", ""},  // 5
    {"Audio\\400_1 (nach 'po).wav", ""},  // 6
    {"Audio\\500_1 (nach 'po).wav", ""},  // 7
    {"Audio\\600_1 (nach 'po).wav", ""},  // 8
    {"Audio\\700_1 (nach 'po).wav", ""},  // 9
    {"Audio\\800_1 (nach 'po).wav", ""},  // 10
    {"Audio\\900_1 (nach 'po).wav", ""},  // 11
    {"Audio\\1000_1 (nach 'po).wav", ""},  // 12
    {"Audio\\50_2 (nach 'za').wav", ""},  // 13
    {"Audio\\100 (nach 'za').wav", ""},  // 14
    {"Audio\\150 (nach 'za').wav", ""},  // 15
    {"Audio\\200 2 (nach 'za').wav", ""},  // 16
    {"Audio\\250  (nach 'za').wav", ""},  // 17
    {"Audio\\300  (nach 'za') 2.wav", ""},  // 18
    {"Audio\\400  (nach 'za').wav", ""},  // 19
    {"Audio\\500  (nach 'za').wav", ""},  // 20
    {"Audio\\600  (nach 'za').wav", ""},  // 21
    {"Audio\\700  (nach 'za').wav", ""},  // 22
    {"Audio\\800  (nach 'za').wav", ""},  // 23
    {"Audio\\900  (nach 'za').wav", ""},  // 24
    {"Audio\\1000  (nach 'za').wav", ""},  // 25
    {"Audio\\po 1 (in).wav", ""},  // 26
    {"Audio\\za 1 (in).wav", ""},  // 27
    {"Audio\\metrach 1 (metern nach 'po'.wav", ""},  // 28
    {"Audio\\metr\xf3w 1 (metern nach 'za').wav", ""},  // 29
    {"Audio\\w lewo 1 (links).wav", ""},  // 30
    {"Audio\\lewego (links+halten).wav", ""},  // 31
    {"Audio\\w prawo 1 (rechts).wav", ""},  // 32
    {"Audio\\prawego (rechts+Halten).wav", ""},  // 33
    {"Audio\\lekko w lewo 1 (halb links).wav", ""},  // 34
    {"Audio\\lekko w prawo 1 (halb recht.wav", ""},  // 35
    {"Audio\\ostro w lewo (scharf links).wav", ""},  // 36
    {"Audio\\ostro w prawo (scharf recht.wav", ""},  // 37
    {"Audio\\skr_ci_ 1 (abbiegen).wav", ""},  // 38
    {"Audio\\prosto 1 (gerade aus).wav", ""},  // 39
    {"Audio\\jehac.wav", ""},  // 40
    {"Audio\\teraz 1 (jetzt).wav", ""},  // 41
    {"Audio\\za chwile 1 (demn\xe4" "chst).wav", ""},  // 42
    {"Audio\\dnnglch_2zaraspotem.wav", ""},  // 43
    {"Audio\\erstekv.wav", ""},  // 44
    {"Audio\\drugim 4 (2te).wav", ""},  // 45
    {"Audio\\3 te.wav", ""},  // 46
    {"Audio\\wdrugow_zweite_ab.wav", ""},  // 47
    {"Audio\\trzecia(dritte_ab).wav", ""},  // 48
    {"Audio\\4 te.wav", ""},  // 49
    {"Audio\\5 te.wav", ""},  // 50
    {"Audio\\6te 1.wav", ""},  // 51
    {"Audio\\7te.wav", ""},  // 52
    {"Audio\\8te.wav", ""},  // 53
    {"Audio\\9te.wav", ""},  // 54
    {"Audio\\10 te.wav", ""},  // 55
    {"Audio\\11 te.wav", ""},  // 56
    {"Audio\\12 te.wav", ""},  // 57
    {"Audio\\13 te.wav", ""},  // 58
    {"Audio\\14 te.wav", ""},  // 59
    {"Audio\\15te.wav", ""},  // 60
    {"Audio\\16 te.wav", ""},  // 61
    {"Audio\\dazu.wav", ""},  // 62
    {"Audio\\trzymacsie(haltenA).wav", ""},  // 63
    {"Audio\\pasa(haltenB).wav", ""},  // 64
    {"Audio\\jehac.4 merged.wav", ""},  // 65
    {"Audio\\przezX=2.wav", ""},  // 66
    {"Audio\\przezX=3.wav", ""},  // 67
    {"Audio\\przezX=4.wav", ""},  // 68
    {"Audio\\przezX=5.wav", ""},  // 69
    {"Audio\\przezX=6.wav", ""},  // 70
    {"Audio\\przezX=7.wav", ""},  // 71
    {"Audio\\przezX=8.wav", ""},  // 72
    {"Audio\\przezX=9.wav", ""},  // 73
    {"Audio\\przezX=10.wav", ""},  // 74
    {"Audio\\przezX=11.wav", ""},  // 75
    {"Audio\\przezX=12.wav", ""},  // 76
    {"Audio\\przezX=13.wav", ""},  // 77
    {"Audio\\przezX=14.wav", ""},  // 78
    {"Audio\\przezX=15.wav", ""},  // 79
    {"Audio\\przezX=16.wav", ""},  // 80
    {"Audio\\przezX=17.wav", ""},  // 81
    {"Audio\\przezX=18.wav", ""},  // 82
    {"Audio\\przezX=19.wav", ""},  // 83
    {"Audio\\przezX=1Km.wav", ""},  // 84
    {"Audio\\KM 2 to 4.wav", ""},  // 85
    {"Audio\\kmx_5.wav", ""},  // 86
    {"Audio\\dasziellgtinpflrchtng.wav", ""},  // 87
    {"Audio\\dieroutnfhrungendtjtzt.wav", ""},  // 88
    {"Audio\\obliczanie trasy(Rtwrdbrchn.wav", ""},  // 89
    {"Audio\\trasa obliczona(Rtistbrchnt.wav", ""},  // 90
    {"Audio\\dsgwhltezlistnichteindtg.wav", ""},  // 91
    {"Audio\\Best\xe4tigenSiebittdasZiel.wav", ""},  // 92
    {"Audio\\", ""},  // 93
    {"Audio\\dotaredocelu(SHbnIhrZlerrch.wav", ""},  // 94
    {"Audio\\jecha_ bardzo d_ugo.wav", ""},  // 95
    {"Audio\\tak jak.wav", ""},  // 96
    {"Audio\\tak jak prowadzi droga.wav", ""},  // 97
    {"Audio\\prosz zwrc (bw).wav", ""},  // 98
    {"Audio\\jesliToMozliwe(wennmoeglich).wav", ""},  // 99
    {"Audio\\w tunelu(Im Tunnel)1.wav", ""},  // 100
    {"Audio\\opuscic (verlasse).wav", ""},  // 101
    {"Audio\\na rondzie 2.wav", ""},  // 102
    {"Audio\\rondo(Kreisverkehr).wav", ""},  // 103
    {"Audio\\wyjazdem 1 (Ausfahrt).wav", ""},  // 104
    {"Audio\\ZaTunelem(NachTunnel).wav", ""},  // 105
    {"Audio\\zmienic (wechseln) 1.wav", ""},  // 106
    {"Audio\\Autostrady up.wav", ""},  // 107
    {"Audio\\Autostrady down (A-Bahn).wav", ""},  // 108
    {"Audio\\autobahn.wav", ""},  // 109
    {"Audio\\1trmsdalejderabfolgen.wav", ""},  // 110
    {"Audio\\pozostacnatejsamej.wav", ""},  // 111
    {"Audio\\zmienic kierunek RichtWex A.wav", ""},  // 112
    {"Audio\\jazdy down RichtWex B.wav", ""},  // 113
    {"Audio\\opuscic (verlasse).wav", ""},  // 114
    {"Audio\\routeaktualisiert.wav", "WAV_ROUTE_WURDE_AKTUALISIERT"},  // 115
    {"Audio\\keineausweichroute.wav", "WAV_KEINE_AUSWEICHROUTE"},  // 116
    {"Audio\\routest\xf6rungen.wav", "WAV_ROUTE_ENTHAELT_STOERUNGEN"},  // 117
    {"Audio\\overspeedlimit_pl.wav", "WAV_OVER_SPEED_LIMIT"},  // 118
};

// The view is made from the array itself, so no separate count has to be kept in step here. The
// array's size comes from kRows: one row too many does not compile, but one too few does, and
// leaves an empty row at the end. In the file names a hex escape takes in every hex digit that
// follows it, which is why row 42 splits its literal before "chst"; without the split the "c"
// would become part of the escape. Names with other bytes above 127 need the same care when the
// next letter is a to f or a digit.
constexpr WavPhraseRows kTable(kPolishRows);

}  // namespace

// The reference stays valid for the whole run, since both the view and the rows are constants with
// static storage; callers neither free nor change them. PolishVoicePrompter passes it to its base
// class when it is constructed. Row 93 holds just the folder, with no file name, and keeps its
// place so that the ids after it stay as they are. Rows 101 and 114 name the same file under two
// ids, one used for leaving a roundabout and one for leaving the motorway, so either can be given
// another recording alone.
const WavPhraseRows& PolishPhraseTable::Rows() { return kTable; }
