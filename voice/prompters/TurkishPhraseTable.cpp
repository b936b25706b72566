/*
 * Holds the Turkish recordings as a constant array in which a row's position is its phrase number.
 * The prompter builds its announcements from these numbers, partly by arithmetic: it reaches the
 * metre rows, the ordinals from row 16 and the kilometre counts from row 70 by adding an offset to
 * the first row of a run. Inserting, removing or reordering a row therefore changes what is played
 * unless the row constants in the prompter change with it. The array and the view over it are
 * fixed at compile time, and the accessor hands out that one view.
 */
#include "voice/prompters/TurkishPhraseTable.h"

namespace {

// Code page 1254. The labels are not read: the phrase list says what each recording says.
constexpr WavPhraseRow kTurkishRows[TurkishPhraseTable::kRows] = {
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
    {"Audio\\1ste_1.wav", ""},  // 16
    {"Audio\\2te_1.wav", ""},  // 17
    {"Audio\\3te_1.wav", ""},  // 18
    {"Audio\\4te_1.wav", ""},  // 19
    {"Audio\\5te_1.wav", ""},  // 20
    {"Audio\\6te_1.wav", ""},  // 21
    {"Audio\\7te_1.wav", ""},  // 22
    {"Audio\\8te_1.wav", ""},  // 23
    {"Audio\\9te_1.wav", ""},  // 24
    {"Audio\\10te_1.wav", ""},  // 25
    {"Audio\\11te_1.wav", ""},  // 26
    {"Audio\\12te_1.wav", ""},  // 27
    {"Audio\\13te_1.wav", ""},  // 28
    {"Audio\\14te_1.wav", ""},  // 29
    {"Audio\\15te_1.wav", ""},  // 30
    {"Audio\\16te_1.wav", ""},  // 31
    {"Audio\\d\xf6nn\xfcnz_abbiegen_M_1.wav", ""},  // 32
    {"Audio\\dieautbhnvrlssn1.wav", ""},  // 33
    {"Audio\\d\xf6n\xfcn\xfcz_wenden1.wav", ""},  // 34
    {"Audio\\l\xfctfen_bitte1.wav", ""},  // 35
    {"Audio\\icinde_in(futur)1.wav", ""},  // 36
    {"Audio\\sola_links1.wav", ""},  // 37
    {"Audio\\saga_rechts1.wav", ""},  // 38
    {"Audio\\simdi_jetzt_s1.wav", ""},  // 39
    {"Audio\\ardindan_danach1.wav", ""},  // 40
    {"Audio\\ardndhmn_dnchglech1.wav", ""},  // 41
    {"Audio\\bununicin_dazu1.wav", ""},  // 42
    {"Audio\\yolksni_dmstrsnvrlf1.wav", ""},  // 43
    {"Audio\\dieautbhn.wav", ""},  // 44
    {"Audio\\bndnsnra_demnachst1.wav", ""},  // 45
    {"Audio\\sehiry\xf6n\xfcn\xfc_Fhrtrch.wav", ""},  // 46
    {"Audio\\yarim_halb1.wav", ""},  // 47
    {"Audio\\dairsltrfcte_krsvrkhr1.wav", ""},  // 48
    {"Audio\\t\xfcnelin_tnnel_(i)1.wav", ""},  // 49
    {"Audio\\d\xfcz_gradaus_E1.wav", ""},  // 50
    {"Audio\\kilometri1.wav", ""},  // 51
    {"Audio\\solda_links_hltn)1.wav", ""},  // 52
    {"Audio\\metre1.wav", ""},  // 53
    {"Audio\\d\xf6nn\xfcnz_abbiegen_E_1.wav", ""},  // 54
    {"Audio\\seyrednz_fahren_m1.wav", ""},  // 55
    {"Audio\\sagda_rechts(hltn)1.wav", ""},  // 56
    {"Audio\\routeistbrchnt1.wav", ""},  // 57
    {"Audio\\routewirdbrchnt1.wav", ""},  // 58
    {"Audio\\keskin_scharf1.wav", ""},  // 59
    {"Audio\\uzumbisman_sehrlng1.wav", ""},  // 60
    {"Audio\\durunuz_halten_m1.wav", ""},  // 61
    {"Audio\\durunuz_halten_e1.wav", ""},  // 62
    {"Audio\\wennmoglich1.wav", ""},  // 63
    {"Audio\\shbndszielerreicht1.wav", ""},  // 64
    {"Audio\\zielnchteindeutig1.wav", ""},  // 65
    {"Audio\\rtfrngendethier1.wav", ""},  // 66
    {"Audio\\zielpfeilrchtng2.wav", ""},  // 67
    {"Audio\\bestatigenziel1.wav", ""},  // 68
    {"Audio\\", ""},  // 69
    {"Audio\\(KM)X=01_1.wav", ""},  // 70
    {"Audio\\(KM)X=02_1.wav", ""},  // 71
    {"Audio\\(KM)X=03_1.wav", ""},  // 72
    {"Audio\\(KM)X=04_1.wav", ""},  // 73
    {"Audio\\(KM)X=05_1.wav", ""},  // 74
    {"Audio\\(KM)X=06_1.wav", ""},  // 75
    {"Audio\\(KM)X=07_1.wav", ""},  // 76
    {"Audio\\(KM)X=08_1.wav", ""},  // 77
    {"Audio\\(KM)X=09_1.wav", ""},  // 78
    {"Audio\\(KM)X=10_1.wav", ""},  // 79
    {"Audio\\(KM)X=11_1.wav", ""},  // 80
    {"Audio\\(KM)X=12_1.wav", ""},  // 81
    {"Audio\\(KM)X=13_1.wav", ""},  // 82
    {"Audio\\(KM)X=14_1.wav", ""},  // 83
    {"Audio\\(KM)X=15_1.wav", ""},  // 84
    {"Audio\\(KM)X=16_1.wav", ""},  // 85
    {"Audio\\(KM)X=17_1.wav", ""},  // 86
    {"Audio\\(KM)X=18_1.wav", ""},  // 87
    {"Audio\\(KM)X=19_1.wav", ""},  // 88
    {"Audio\\takipediniz_folgen2.wav", ""},  // 89
    {"Audio\\dgstiniz_wchsln_m.wav", ""},  // 90
    {"Audio\\dgstiniz_wchsln_e.wav", ""},  // 91
    {"Audio\\dratbhnwtrfolgen_m1.wav", ""},  // 92
    {"Audio\\dratbhnwtrfolgen_e1.wav", ""},  // 93
    {"Audio\\dangleichimtunnel1.wav", ""},  // 94
    {"Audio\\kaliniz_halten1.wav", ""},  // 95
    {"Audio\\cksiscnz_abfrtnhmn1.wav", ""},  // 96
    {"Audio\\routeaktualisiert.wav", ""},  // 97
    {"Audio\\keineausweichroute.wav", ""},  // 98
    {"Audio\\routest\xf6rungen.wav", ""},  // 99
    {"Audio\\overspeedlimit_tr.wav", ""},  // 100
};

// The array's size is fixed by kRows, so a surplus row fails to compile, while a missing one would
// leave a value-initialised row at the end. In the file names a \x escape takes every hexadecimal
// digit that follows it, so a letter from a to f straight after one would need the literal split
// in two; here only n, t, z, r and an underscore follow.
constexpr WavPhraseRows kTable(kTurkishRows);

}  // namespace

// Answers a reference to the one constant table, which lives as long as the program, so a caller
// may keep it. The prompter's constructor passes it to its base class. Row 69 is a real entry
// whose name is only the folder, so the numbering has no gap there.
const WavPhraseRows& TurkishPhraseTable::Rows() { return kTable; }
