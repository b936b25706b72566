/*
 * Holds the Russian recordings as a constant array of file name and label, and hands them out
 * through Rows() as one shared read-only table. A recording is known by its position alone:
 * RussianVoicePrompter.cpp names rows by number and works out others, such as 24 + (kind - 10) for
 * an ordinal. A row that is inserted, removed or moved therefore changes what those numbers play,
 * with no complaint from the compiler as long as the count stays within 131. The numbers after the
 * rows are plain comments and must be kept in step by hand.
 */
#include "voice/prompters/RussianPhraseTable.h"

namespace {

// Code page 1251. The labels are not read: the phrase list says what each recording says.
constexpr WavPhraseRow kRussianRows[RussianPhraseTable::kRows] = {
    {"Audio\\50_1.wav", ""},  // 0
    {"Audio\\100_1.wav", ""},  // 1
    {"Audio\\150_1.wav", ""},  // 2
    {"Audio\\200_1.wav", ""},  // 3
    {"Audio\\250_1.wav", ""},  // 4
    {"Audio\\300_1.wav", ""},  // 5
    {"Audio\\400_1.wav", ""},  // 6
    {"Audio\\500_1.wav", ""},  // 7
    {"Audio\\600_1.wav", ""},  // 8
    {"Audio\\700_1.wav", ""},  // 9
    {"Audio\\800_1.wav", ""},  // 10
    {"Audio\\900_1.wav", ""},  // 11
    {"Audio\\1000_1.wav", ""},  // 12
    {"Audio\\1500_1.wav", ""},  // 13
    {"Audio\\2000_1.wav", ""},  // 14
    {"Audio\\3000_1.wav", ""},  // 15
    {"Audio\\ANX=1.wav", ""},  // 16
    {"Audio\\ANX=2.wav", ""},  // 17
    {"Audio\\ANX=3.wav", ""},  // 18
    {"Audio\\ANX=4.wav", ""},  // 19
    {"Audio\\ANX=5.wav", ""},  // 20
    {"Audio\\ANX=6.wav", ""},  // 21
    {"Audio\\ANX=7.wav", ""},  // 22
    {"Audio\\ANX=8.wav", ""},  // 23
    {"Audio\\1ste (mit Artkl).wav", ""},  // 24
    {"Audio\\2te (mit Artkl).wav", ""},  // 25
    {"Audio\\3te (mit Artkl).wav", ""},  // 26
    {"Audio\\4te (mit Artkl).wav", ""},  // 27
    {"Audio\\5te (mit Artkl).wav", ""},  // 28
    {"Audio\\6te (mit Artkl).wav", ""},  // 29
    {"Audio\\7te (mit Artkl).wav", ""},  // 30
    {"Audio\\8te (mit Artkl).wav", ""},  // 31
    {"Audio\\9te (mit Artkl).wav", ""},  // 32
    {"Audio\\10te (mit Artkl).wav", ""},  // 33
    {"Audio\\11te (mit Artkl).wav", ""},  // 34
    {"Audio\\12te (mit Artkl).wav", ""},  // 35
    {"Audio\\13te (mit Artkl).wav", ""},  // 36
    {"Audio\\14te (mit Artkl).wav", ""},  // 37
    {"Audio\\15te (mit Artkl).wav", ""},  // 38
    {"Audio\\16te (mit Artkl).wav", ""},  // 39
    {"Audio\\2temglchkt.wav", ""},  // 40
    {"Audio\\3temglchkt.wav", ""},  // 41
    {"Audio\\4temglchkt.wav", ""},  // 42
    {"Audio\\abbiegen(dmnchst).wav", ""},  // 43
    {"Audio\\atbwchsln.wav", ""},  // 44
    {"Audio\\autbhnverlssn.wav", ""},  // 45
    {"Audio\\bitte wenden.wav", ""},  // 46
    {"Audio\\cedes_in.wav", ""},  // 47
    {"Audio\\naleva_links_e.wav", ""},  // 48
    {"Audio\\naprava_rechts_m.wav", ""},  // 49
    {"Audio\\ciesde_ausfahrt.wav", ""},  // 50
    {"Audio\\cipir_jetzt.wav", ""},  // 51
    {"Audio\\dannach.wav", ""},  // 52
    {"Audio\\danngleich.wav", ""},  // 53
    {"Audio\\dazu__2.wav", ""},  // 54
    {"Audio\\dem Strassenverlauf.wav", ""},  // 55
    {"Audio\\demnchstfahren.wav", ""},  // 56
    {"Audio\\diabfhrtnhmn_a.wav", ""},  // 57
    {"Audio\\diabfhrtnhmn_b.wav", ""},  // 58
    {"Audio\\die Autobahn.wav", ""},  // 59
    {"Audio\\dmnchst.wav", ""},  // 60
    {"Audio\\dmnchst2.wav", ""},  // 61
    {"Audio\\dmnchstfhrtrchtwchsln.wav", ""},  // 62
    {"Audio\\fahren(dmnchst).wav", ""},  // 63
    {"Audio\\fahren(jetzt).wav", ""},  // 64
    {"Audio\\folgen_e.wav", ""},  // 65
    {"Audio\\folgen_m.wav", ""},  // 66
    {"Audio\\fuer__.wav", ""},  // 67
    {"Audio\\halb_e.wav", ""},  // 68
    {"Audio\\halb_m.wav", ""},  // 69
    {"Audio\\imkrsvkhrnhmn.wav", ""},  // 70
    {"Audio\\imtunnel.wav", ""},  // 71
    {"Audio\\jeprama_gradaus.wav", ""},  // 72
    {"Audio\\jtzfhrtrchtwchsln.wav", ""},  // 73
    {"Audio\\kilometer (plrl).wav", ""},  // 74
    {"Audio\\kilometer (sing).wav", ""},  // 75
    {"Audio\\links halten.wav", ""},  // 76
    {"Audio\\links(fut)Spur.wav", ""},  // 77
    {"Audio\\meter.wav", ""},  // 78
    {"Audio\\metrow_meter.wav", ""},  // 79
    {"Audio\\naleva_links_e.wav", ""},  // 80
    {"Audio\\naprava_rechts_m.wav", ""},  // 81
    {"Audio\\naprava_rechts_e.wav", ""},  // 82
    {"Audio\\povrnc_abbiegen.wav", ""},  // 83
    {"Audio\\prdljz_fahren.wav", ""},  // 84
    {"Audio\\rechts halten.wav", ""},  // 85
    {"Audio\\rechts(fut)Spur.wav", ""},  // 86
    {"Audio\\routeistbrchnt.wav", ""},  // 87
    {"Audio\\rtewrdbrchnt.wav", ""},  // 88
    {"Audio\\scharf.wav", ""},  // 89
    {"Audio\\sehr lange.wav", ""},  // 90
    {"Audio\\verlassen(jetzt).wav", ""},  // 91
    {"Audio\\verlssn(dmnchst).wav", ""},  // 92
    {"Audio\\vornehaltn.wav", ""},  // 93
    {"Audio\\wenn moeglich.wav", ""},  // 94
    {"Audio\\wtrfolgen.wav", ""},  // 95
    {"Audio\\wtrflgdbl(fut).wav", ""},  // 96
    {"Audio\\zielerreiht.wav", ""},  // 97
    {"Audio\\zielnchteindtg.wav", ""},  // 98
    {"Audio\\trnendetjtzt.wav", ""},  // 99
    {"Audio\\pflrchtng.wav", ""},  // 100
    {"Audio\\bstgeziel.wav", ""},  // 101
    {"Audio\\zielnichtdirekt.wav", ""},  // 102
    {"Audio\\na_die.wav", ""},  // 103
    {"Audio\\nupravlinio.wav", ""},  // 104
    {"Audio\\nupravliniu.wav", ""},  // 105
    {"Audio\\(KM)X=01.wav", ""},  // 106
    {"Audio\\(KM)X=02.wav", ""},  // 107
    {"Audio\\(KM)X=03.wav", ""},  // 108
    {"Audio\\(KM)X=04.wav", ""},  // 109
    {"Audio\\(KM)X=05.wav", ""},  // 110
    {"Audio\\(KM)X=06.wav", ""},  // 111
    {"Audio\\(KM)X=07.wav", ""},  // 112
    {"Audio\\(KM)X=08.wav", ""},  // 113
    {"Audio\\(KM)X=09.wav", ""},  // 114
    {"Audio\\(KM)X=10.wav", ""},  // 115
    {"Audio\\(KM)X=11.wav", ""},  // 116
    {"Audio\\(KM)X=12.wav", ""},  // 117
    {"Audio\\(KM)X=13.wav", ""},  // 118
    {"Audio\\(KM)X=14.wav", ""},  // 119
    {"Audio\\(KM)X=15.wav", ""},  // 120
    {"Audio\\(KM)X=16.wav", ""},  // 121
    {"Audio\\(KM)X=17.wav", ""},  // 122
    {"Audio\\(KM)X=18.wav", ""},  // 123
    {"Audio\\(KM)X=19.wav", ""},  // 124
    {"Audio\\slerduicje-A.wav", ""},  // 125
    {"Audio\\slerduicje-M.wav", ""},  // 126
    {"Audio\\routeaktualisiert.wav", ""},  // 127
    {"Audio\\keineausweichroute.wav", ""},  // 128
    {"Audio\\routest\xf6rungen.wav", ""},  // 129
    {"Audio\\overspeedlimit_ru.wav", ""},  // 130
};

// Built as a constant expression, so the table is ready before any code runs and does not depend
// on the order in which static objects are set up. The array's size comes from
// RussianPhraseTable::kRows and not from the list: a 132nd entry fails to compile, but a forgotten
// one leaves the last row zero-initialised. Rows 48 and 80 name the same file, and so do 49 and
// 81, so a replaced recording is heard under both numbers. The escape in row 129 ends after f6
// because the next letter, r, is no hexadecimal digit.
constexpr WavPhraseRows kTable(kRussianRows);

}  // namespace

// Returns a reference to the one table of the program; it has static storage, so the reference
// stays good while the program runs and the caller must not free it. RussianVoicePrompter's
// constructor hands it on to its base class. Distances show how closely the row order is tied to
// that class: sub-code 9 asks for row 9 - 8 + 5 = 6, the 400 recording, and sub-code 15 for row
// 12, the 1000 one.
const WavPhraseRows& RussianPhraseTable::Rows() { return kTable; }
