/*
 * Holds the recording paths for Danish, Swedish and Norwegian and hands them out through three
 * accessors. The Danish list is written in full, and the other two are computed from it at compile
 * time by replacing single rows, so a row that a language does not replace keeps the Danish entry.
 * The prompter addresses rows by number alone, so a number must have the same role in the three
 * tables. Inserting or removing a Danish line would shift the later rows in all of them, while the
 * replacements would stay at their old numbers.
 */
#include "voice/prompters/DanishPhraseTables.h"

#include <array>
#include <initializer_list>

namespace {

using Table = std::array<WavPhraseRow, DanishPhraseTables::kRows>;

// One row to exchange in a copy of the Danish table. The value takes the place of the whole row,
// path and label together, so a replacement meant to change just one of them has to repeat the
// other. Row 135 shows this: it repeats the bare folder in order to set a label.
struct Replacement {
  // The number is written out for each replacement, so the order of the entries does not matter,
  // unlike in the Danish list, where the position of a line is its row number and the trailing
  // number is only a reading aid.
  int row;
  WavPhraseRow value;
};

// The Swedish and Norwegian tables are the Danish one with the rows their languages say otherwise.
constexpr Table WithRows(const Table& base, std::initializer_list<Replacement> rows) {
  // Works on a copy, so the Danish table is untouched and can serve as the base of several
  // languages. The rows are copied out of the initializer list, whose storage ends with the call;
  // the paths and labels are string literals and last as long as the program.
  Table table = base;
  // When a row is listed twice, the later entry wins without a message. An index outside the 146
  // rows cannot pass unnoticed, because both calls initialize constexpr tables and an out-of-range
  // access is not a constant expression: a replacement for row 146 stops the build. A negative
  // number turns into a huge index through the cast and is refused in the same way.
  for (const auto& row : rows) table[static_cast<std::size_t>(row.row)] = row.value;
  return table;
}

// Code page 1252. The labels are empty but that of row 135, whose text switches the mid-sentence
// distance recordings on: data/voice/{dk,se,no}.tsv say what each recording says.
constexpr Table kDanishRows = {{
    {"Audio\\50m.wav", ""},  // 0
    {"Audio\\100m.wav", ""},  // 1
    {"Audio\\150m.wav", ""},  // 2
    {"Audio\\200m.wav", ""},  // 3
    {"Audio\\300m.wav", ""},  // 4
    {"Audio\\400m.wav", ""},  // 5
    {"Audio\\500m.wav", ""},  // 6
    {"Audio\\600m.wav", ""},  // 7
    {"Audio\\700m.wav", ""},  // 8
    {"Audio\\1000m.wav", ""},  // 9
    {"Audio\\", ""},  // 10
    {"Audio\\1500m.wav", ""},  // 11
    {"Audio\\", ""},  // 12
    {"Audio\\", ""},  // 13
    {"Audio\\ta.wav", ""},  // 14
    {"Audio\\efter.wav", ""},  // 15
    {"Audio\\holdtherefore.wav", ""},  // 16
    {"Audio\\", ""},  // 17
    {"Audio\\uturnifpossible.wav", ""},  // 18
    {"Audio\\uturnnow.wav", ""},  // 19
    {"Audio\\tanu.wav", ""},  // 20
    {"Audio\\halvt.wav", ""},  // 21
    {"Audio\\irundkorslen.wav", ""},  // 22
    {"Audio\\tilhojre.wav", ""},  // 23
    {"Audio\\skarpt.wav", ""},  // 24
    {"Audio\\uturnimmediately.wav", ""},  // 25
    {"Audio\\tilvenstre.wav", ""},  // 26
    {"Audio\\", ""},  // 27
    {"Audio\\taderefterstraks.wav", ""},  // 28
    {"Audio\\doauturn.wav", ""},  // 29
    {"Audio\\korsnart.wav", ""},  // 30
    {"Audio\\kor.wav", ""},  // 31
    {"Audio\\korderefterstraks.wav", ""},  // 32
    {"Audio\\", ""},  // 33
    {"Audio\\", ""},  // 34
    {"Audio\\", ""},  // 35
    {"Audio\\forladmotorvejenom.wav", ""},  // 36
    {"Audio\\itunnelen.wav", ""},  // 37
    {"Audio\\eftertunnelen.wav", ""},  // 38
    {"Audio\\tabegin.wav", ""},  // 39
    {"Audio\\", ""},  // 40
    {"Audio\\1stfrakorsel.wav", ""},  // 41
    {"Audio\\2ndfrakorsel.wav", ""},  // 42
    {"Audio\\3rdfrakorsel.wav", ""},  // 43
    {"Audio\\4thfrakorsel.wav", ""},  // 44
    {"Audio\\5thfrakorsel.wav", ""},  // 45
    {"Audio\\6thfrakorsel.wav", ""},  // 46
    {"Audio\\7thfrakorsel.wav", ""},  // 47
    {"Audio\\8thfrakorsel.wav", ""},  // 48
    {"Audio\\9thfrakorsel.wav", ""},  // 49
    {"Audio\\10thfrakorsel.wav", ""},  // 50
    {"Audio\\11thfrakorsel.wav", ""},  // 51
    {"Audio\\12thfrakorsel.wav", ""},  // 52
    {"Audio\\followfurther.wav", ""},  // 53
    {"Audio\\", ""},  // 54
    {"Audio\\holdderefterstraks.wav", ""},  // 55
    {"Audio\\drejderefterstraks.wav", ""},  // 56
    {"Audio\\followroad.wav", ""},  // 57
    {"Audio\\", ""},  // 58
    {"Audio\\furtherverylong.wav", ""},  // 59
    {"Audio\\hold.wav", ""},  // 60
    {"Audio\\holdnu.wav", ""},  // 61
    {"Audio\\holdsnart.wav", ""},  // 62
    {"Audio\\destreached.wav", ""},  // 63
    {"Audio\\destnotreach.wav", ""},  // 64
    {"Audio\\leavingmap.wav", ""},  // 65
    {"Audio\\willleavemap.wav", ""},  // 66
    {"Audio\\guidanceends.wav", ""},  // 67
    {"Audio\\", ""},  // 68
    {"Audio\\for1km.wav", ""},  // 69
    {"Audio\\for2km.wav", ""},  // 70
    {"Audio\\for3km.wav", ""},  // 71
    {"Audio\\for4km.wav", ""},  // 72
    {"Audio\\for5km.wav", ""},  // 73
    {"Audio\\for6km.wav", ""},  // 74
    {"Audio\\for7km.wav", ""},  // 75
    {"Audio\\for8km.wav", ""},  // 76
    {"Audio\\for9km.wav", ""},  // 77
    {"Audio\\for10km.wav", ""},  // 78
    {"Audio\\overspeedlimit_dk.wav", ""},  // 79
    {"Audio\\drejsnart.wav", ""},  // 80
    {"Audio\\forladsnartmotorvejen.wav", ""},  // 81
    {"Audio\\forladnumotorvejen.wav", ""},  // 82
    {"Audio\\destindirshown.wav", ""},  // 83
    {"Audio\\", ""},  // 84
    {"Audio\\routehbcalculated.wav", ""},  // 85
    {"Audio\\destnotreach.wav", ""},  // 86
    {"Audio\\confirmdestination.wav", ""},  // 87
    {"Audio\\adressinfoambigous.wav", ""},  // 88
    {"Audio\\kortherefore.wav", ""},  // 89
    {"Audio\\afterthetunnel.wav", ""},  // 90
    {"Audio\\insidethetunnel.wav", ""},  // 91
    {"Audio\\ontheright.wav", ""},  // 92
    {"Audio\\ontheleft.wav", ""},  // 93
    {"Audio\\yards.wav", ""},  // 94
    {"Audio\\miles.wav", ""},  // 95
    {"Audio\\km.wav", ""},  // 96
    {"Audio\\yardsfast.wav", ""},  // 97
    {"Audio\\kornu.wav", ""},  // 98
    {"Audio\\drej.wav", ""},  // 99
    {"Audio\\drejnu.wav", ""},  // 100
    {"Audio\\tilhojreend.wav", ""},  // 101
    {"Audio\\tilvenstreend.wav", ""},  // 102
    {"Audio\\tilhojremid.wav", ""},  // 103
    {"Audio\\tilvenstremid.wav", ""},  // 104
    {"Audio\\", ""},  // 105
    {"Audio\\", ""},  // 106
    {"Audio\\", ""},  // 107
    {"Audio\\1stway.wav", ""},  // 108
    {"Audio\\2ndway.wav", ""},  // 109
    {"Audio\\3rdway.wav", ""},  // 110
    {"Audio\\ligeud.wav", ""},  // 111
    {"Audio\\ligeudend.wav", ""},  // 112
    {"Audio\\uturnsoon.wav", ""},  // 113
    {"Audio\\folgnumotorvejenvidere.wav", ""},  // 114
    {"Audio\\tatherefore.wav", ""},  // 115
    {"Audio\\folgmotorvejenvidere.wav", ""},  // 116
    {"Audio\\", ""},  // 117
    {"Audio\\folgsnartmotorvejenvidere.wav", ""},  // 118
    {"Audio\\skiftmotorvej.wav", ""},  // 119
    {"Audio\\skiftsnartmotorvej.wav", ""},  // 120
    {"Audio\\skiftnumotorvej.wav", ""},  // 121
    {"Audio\\skiftkoreretning.wav", ""},  // 122
    {"Audio\\skiftsnartkoreretning.wav", ""},  // 123
    {"Audio\\skiftnukoreretning.wav", ""},  // 124
    {"Audio\\50mmid.wav", ""},  // 125
    {"Audio\\100mmid.wav", ""},  // 126
    {"Audio\\150mmid.wav", ""},  // 127
    {"Audio\\200mmid.wav", ""},  // 128
    {"Audio\\300mmid.wav", ""},  // 129
    {"Audio\\400mmid.wav", ""},  // 130
    {"Audio\\500mmid.wav", ""},  // 131
    {"Audio\\600mmid.wav", ""},  // 132
    {"Audio\\700mmid.wav", ""},  // 133
    {"Audio\\1000mmid.wav", ""},  // 134
    {"Audio\\", ""},  // 135
    {"Audio\\1500mmid.wav", ""},  // 136
    {"Audio\\empty.wav", ""},  // 137
    {"Audio\\forladnumotorvejen.wav", ""},  // 138
    {"Audio\\1stfrakorselend.wav", ""},  // 139
    {"Audio\\2ndfrakorselend.wav", ""},  // 140
    {"Audio\\3rdfrakorselend.wav", ""},  // 141
    {"Audio\\4thfrakorselend.wav", ""},  // 142
    {"Audio\\routeaktualisiert.wav", ""},  // 143
    {"Audio\\routest\xf6" "rungen.wav", ""},  // 144
    {"Audio\\keineausweichroute.wav", ""},  // 145
}};

// Swedish fills rows that name no recording in Danish: 12, 13 and 17 for the prepositions, 33 and
// 34 for the words before a side, and 117 for the motorway tail. Rows 103 and 104 repeat the files
// of 101 and 102, so a side sounds the same at the end of a sentence and before a follow-up. The
// label given to row 135 matters only by not being empty, which is what the prompter tests. Rows
// left out, such as 31 and the distances 125 to 134, keep the Danish file names.
constexpr Table kSwedishRows = WithRows(kDanishRows, {
    {11, {"Audio\\1500m.wav", ""}},
    {12, {"Audio\\om.wav", ""}},
    {13, {"Audio\\efter.wav", ""}},
    {16, {"Audio\\halldarfor.wav", ""}},
    {17, {"Audio\\efter.wav", ""}},
    {21, {"Audio\\avhalvtat.wav", ""}},
    {22, {"Audio\\irondellen.wav", ""}},
    {23, {"Audio\\hoger.wav", ""}},
    {24, {"Audio\\tvartavat.wav", ""}},
    {26, {"Audio\\venster.wav", ""}},
    {28, {"Audio\\tadareftergenast.wav", ""}},
    {30, {"Audio\\korstrax.wav", ""}},
    {32, {"Audio\\kordareftergenast.wav", ""}},
    {33, {"Audio\\avat.wav", ""}},
    {34, {"Audio\\at.wav", ""}},
    {36, {"Audio\\lamnamotorvagen.wav", ""}},
    {37, {"Audio\\itunneln.wav", ""}},
    {38, {"Audio\\aftertunneln.wav", ""}},
    {39, {"Audio\\ta.wav", ""}},
    {41, {"Audio\\1stFrak\xf8" "rsel.wav", ""}},
    {42, {"Audio\\2ndavfarten.wav", ""}},
    {43, {"Audio\\3rdavfarten.wav", ""}},
    {44, {"Audio\\4thavfarten.wav", ""}},
    {45, {"Audio\\5thavfarten.wav", ""}},
    {46, {"Audio\\6thavfarten.wav", ""}},
    {47, {"Audio\\7thavfarten.wav", ""}},
    {48, {"Audio\\8thavfarten.wav", ""}},
    {49, {"Audio\\9thavfarten.wav", ""}},
    {50, {"Audio\\10thavfarten.wav", ""}},
    {51, {"Audio\\11thavfarten.wav", ""}},
    {52, {"Audio\\12thavfarten.wav", ""}},
    {55, {"Audio\\halldareftergenast.wav", ""}},
    {56, {"Audio\\svangdareftergenast.wav", ""}},
    {60, {"Audio\\hallat.wav", ""}},
    {61, {"Audio\\hallnuat.wav", ""}},
    {62, {"Audio\\hallstraxat.wav", ""}},
    {79, {"Audio\\overspeedlimit_se.wav", ""}},
    {80, {"Audio\\svangstrax.wav", ""}},
    {81, {"Audio\\lamnastraxmotorvagen.wav", ""}},
    {82, {"Audio\\lamnanumotorvagen.wav", ""}},
    {89, {"Audio\\kordartill.wav", ""}},
    {99, {"Audio\\svang.wav", ""}},
    {100, {"Audio\\svangnu.wav", ""}},
    {101, {"Audio\\hogerend.wav", ""}},
    {102, {"Audio\\vensterend.wav", ""}},
    {103, {"Audio\\hogerend.wav", ""}},
    {104, {"Audio\\vensterend.wav", ""}},
    {111, {"Audio\\raktfram.wav", ""}},
    {112, {"Audio\\raktframend.wav", ""}},
    {114, {"Audio\\fortsattnu.wav", ""}},
    {115, {"Audio\\tadartill.wav", ""}},
    {116, {"Audio\\fortsatt.wav", ""}},
    {117, {"Audio\\attfoljamotorvagenmid.wav", ""}},
    {118, {"Audio\\fortsattstrax.wav", ""}},
    {119, {"Audio\\bytmotorvag.wav", ""}},
    {120, {"Audio\\bytmotorvagstrax.wav", ""}},
    {121, {"Audio\\bytnumotorvag.wav", ""}},
    {122, {"Audio\\bytkorriktning.wav", ""}},
    {123, {"Audio\\bytkorriktningstrax.wav", ""}},
    {124, {"Audio\\bytnukorriktning.wav", ""}},
    {135, {"Audio\\", "yo"}},
    {137, {"Audio\\attfoljamotorvagen.wav", ""}},
    {138, {"Audio\\lamnanumotorvagenmid.wav", ""}},
    {139, {"Audio\\1stavfartenend.wav", ""}},
    {140, {"Audio\\2ndavfartenend.wav", ""}},
    {141, {"Audio\\3rdavfartenend.wav", ""}},
    {142, {"Audio\\4thavfartenend.wav", ""}},
});

// Norwegian leaves rows 12, 13, 17, 33 and 34 as they are in Danish, without a recording, so of
// the four prepositions only row 15 names a file. Rows 103 and 104 use the mid-sentence sides of
// rows 23 and 26, where Swedish uses the closing ones. Rows 14 and 39 share one file, as do 82 and
// 138, but they stay separate because the prompter picks them in different sentences. Row 117 gets
// a tail for the motorway verbs, whose files in rows 114, 116 and 118 are shorter here than the
// Danish ones. Row 135 is labelled as in Swedish.
constexpr Table kNorwegianRows = WithRows(kDanishRows, {
    {11, {"Audio\\1500m.wav", ""}},
    {14, {"Audio\\taden.wav", ""}},
    {15, {"Audio\\etter.wav", ""}},
    {16, {"Audio\\holdtherfore.wav", ""}},
    {20, {"Audio\\tanaden.wav", ""}},
    {21, {"Audio\\svakt.wav", ""}},
    {22, {"Audio\\irundkjoringen.wav", ""}},
    {23, {"Audio\\tilhoyre.wav", ""}},
    {28, {"Audio\\taderetterstraks.wav", ""}},
    {30, {"Audio\\kjorsnart.wav", ""}},
    {31, {"Audio\\kjor.wav", ""}},
    {32, {"Audio\\kjorderetterstrax.wav", ""}},
    {36, {"Audio\\forlatmotorveien.wav", ""}},
    {38, {"Audio\\ettertunnelen.wav", ""}},
    {39, {"Audio\\taden.wav", ""}},
    {41, {"Audio\\1stavkjorselen.wav", ""}},
    {42, {"Audio\\2ndavkjorselen.wav", ""}},
    {43, {"Audio\\3rdavkjorselen.wav", ""}},
    {44, {"Audio\\4thavkjorselen.wav", ""}},
    {45, {"Audio\\5thavkjorselen.wav", ""}},
    {46, {"Audio\\6thavkjorselen.wav", ""}},
    {47, {"Audio\\7thavkjorselen.wav", ""}},
    {48, {"Audio\\8thavkjorselen.wav", ""}},
    {49, {"Audio\\9thavkjorselen.wav", ""}},
    {50, {"Audio\\10thavkjorselen.wav", ""}},
    {51, {"Audio\\11thavkjorselen.wav", ""}},
    {52, {"Audio\\12thavkjorselen.wav", ""}},
    {55, {"Audio\\holdderetterstrax.wav", ""}},
    {56, {"Audio\\svingderetterstrax.wav", ""}},
    {61, {"Audio\\holdna.wav", ""}},
    {79, {"Audio\\overspeedlimit_no.wav", ""}},
    {80, {"Audio\\svingsnart.wav", ""}},
    {81, {"Audio\\forlatsnartmotorveien.wav", ""}},
    {82, {"Audio\\forlatnamotorveien.wav", ""}},
    {89, {"Audio\\kjortherefore.wav", ""}},
    {98, {"Audio\\kjorna.wav", ""}},
    {99, {"Audio\\sving.wav", ""}},
    {100, {"Audio\\svingna.wav", ""}},
    {101, {"Audio\\tilhoyreend.wav", ""}},
    {103, {"Audio\\tilhoyre.wav", ""}},
    {104, {"Audio\\tilvenstre.wav", ""}},
    {111, {"Audio\\rettfram.wav", ""}},
    {112, {"Audio\\rettframend.wav", ""}},
    {114, {"Audio\\folgna.wav", ""}},
    {116, {"Audio\\folg.wav", ""}},
    {117, {"Audio\\motorveienvideremid.wav", ""}},
    {118, {"Audio\\folgsnart.wav", ""}},
    {119, {"Audio\\byttmotorvei.wav", ""}},
    {120, {"Audio\\byttsnartmotorvei.wav", ""}},
    {121, {"Audio\\byttnamotorvei.wav", ""}},
    {122, {"Audio\\byttkjoreretning.wav", ""}},
    {123, {"Audio\\byttsnartkjoreretning.wav", ""}},
    {124, {"Audio\\byttnakjoreretning.wav", ""}},
    {135, {"Audio\\", "yo"}},
    {137, {"Audio\\motorveienvidere.wav", ""}},
    {138, {"Audio\\forlatnamotorveien.wav", ""}},
    {139, {"Audio\\1stavkjorselenend.wav", ""}},
    {140, {"Audio\\2ndavkjorselenend.wav", ""}},
    {141, {"Audio\\3rdavkjorselenend.wav", ""}},
    {142, {"Audio\\4thavkjorselenend.wav", ""}},
});

// These views are built from a pointer to the first row and the row count, so the tables must keep
// static storage. The count is the same constant that sizes the arrays. Too many Danish lines
// would not compile, but too few would leave empty rows at the end without an error, so the last
// line should still be number 145 after an edit.
constexpr WavPhraseRows kDanish(kDanishRows.data(), DanishPhraseTables::kRows);
// Being constexpr like the tables, the views are ready before any code runs, so a prompter built
// during static initialization can already use them.
constexpr WavPhraseRows kSwedish(kSwedishRows.data(), DanishPhraseTables::kRows);
constexpr WavPhraseRows kNorwegian(kNorwegianRows.data(), DanishPhraseTables::kRows);

}  // namespace

// The accessors return the same object on each call. The caller gets a reference that stays valid
// for the whole run and owns nothing, so switching languages means pointing at another table, with
// no loading and no release.
const WavPhraseRows& DanishPhraseTables::Danish() { return kDanish; }
const WavPhraseRows& DanishPhraseTables::Swedish() { return kSwedish; }
// A further language would need its own table with this numbering, a view and an accessor here,
// and a branch in the prompter's SelectLanguageTable.
const WavPhraseRows& DanishPhraseTables::Norwegian() { return kNorwegian; }
