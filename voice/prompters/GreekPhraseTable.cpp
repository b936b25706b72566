/*
 * Lists the recordings that the Greek prompter plays, each as a path with an empty label, and
 * hands the list out through one accessor. A row's position is its identity: the prompter asks for
 * recordings by number, so a row inserted, removed or moved shifts the meaning of every later
 * number. Rows that hold only the folder "Audio\\" name no file and keep the rows after them in
 * place. Three runs must stay consecutive because the prompter calculates within them: 0 to 7 for
 * distances, 41 to 55 for ordinals and 82 to 90 for kilometre counts.
 */
#include "voice/prompters/GreekPhraseTable.h"

namespace {

// Code page 1252. The labels are empty: data/voice/gr.tsv says what each recording says.
constexpr WavPhraseRow kGreekRows[GreekPhraseTable::kRows] = {
    {"Audio\\in50.wav", ""},  // 0
    {"Audio\\in100.wav", ""},  // 1
    {"Audio\\in150.wav", ""},  // 2
    {"Audio\\in200.wav", ""},  // 3
    {"Audio\\in300.wav", ""},  // 4
    {"Audio\\in400.wav", ""},  // 5
    {"Audio\\in500.wav", ""},  // 6
    {"Audio\\in600.wav", ""},  // 7
    {"Audio\\in700.wav", ""},  // 8
    {"Audio\\in1000.wav", ""},  // 9
    {"Audio\\pstisirang_imtnnl_a.wav", ""},  // 10
    {"Audio\\nachtunnel_a.wav", ""},  // 11
    {"Audio\\metra_meter.wav", ""},  // 12
    {"Audio\\", ""},  // 13
    {"Audio\\", ""},  // 14
    {"Audio\\tora_jetzt_m.wav", ""},  // 15
    {"Audio\\", ""},  // 16
    {"Audio\\imkreisverkehr.wav", ""},  // 17
    {"Audio\\klmtro_singl.wav", ""},  // 18
    {"Audio\\klmtra_plural.wav", ""},  // 19
    {"Audio\\dexia_rechts_e.wav", ""},  // 20
    {"Audio\\misidexia_halbrechts.wav", ""},  // 21
    {"Audio\\pstisirang_imtnnl_m.wav", ""},  // 22
    {"Audio\\nachtunnel_m.wav", ""},  // 23
    {"Audio\\aristera_links_e.wav", ""},  // 24
    {"Audio\\misoarstr_halblinks.wav", ""},  // 25
    {"Audio\\apotoma_scharf.wav", ""},  // 26
    {"Audio\\", ""},  // 27
    {"Audio\\cnteanastrofi_wndn.wav", ""},  // 28
    {"Audio\\wenn mglch.wav", ""},  // 29
    {"Audio\\", ""},  // 30
    {"Audio\\odejiste_fahren.wav", ""},  // 31
    {"Audio\\evthia_gradaus_e.wav", ""},  // 32
    {"Audio\\dazu.wav", ""},  // 33
    {"Audio\\alakstauto_wechslnauto.wav", ""},  // 34
    {"Audio\\", ""},  // 35
    {"Audio\\", ""},  // 36
    {"Audio\\kntdrmo_bhn_m.wav", ""},  // 37
    {"Audio\\enktlpst_vrlssn_prs.wav", ""},  // 38
    {"Audio\\kntdrmo_bhn_e.wav", ""},  // 39
    {"Audio\\", ""},  // 40
    {"Audio\\1.wav", ""},  // 41
    {"Audio\\2.wav", ""},  // 42
    {"Audio\\3.wav", ""},  // 43
    {"Audio\\4.wav", ""},  // 44
    {"Audio\\5.wav", ""},  // 45
    {"Audio\\6.wav", ""},  // 46
    {"Audio\\7.wav", ""},  // 47
    {"Audio\\8.wav", ""},  // 48
    {"Audio\\9.wav", ""},  // 49
    {"Audio\\10.wav", ""},  // 50
    {"Audio\\11.wav", ""},  // 51
    {"Audio\\12.wav", ""},  // 52
    {"Audio\\13.wav", ""},  // 53
    {"Audio\\14.wav", ""},  // 54
    {"Audio\\15.wav", ""},  // 55
    {"Audio\\2te.wav", ""},  // 56
    {"Audio\\3te.wav", ""},  // 57
    {"Audio\\stripste_abbgen_m.wav", ""},  // 58
    {"Audio\\", ""},  // 59
    {"Audio\\dieabfahrtnehmen.wav", ""},  // 60
    {"Audio\\", ""},  // 61
    {"Audio\\", ""},  // 62
    {"Audio\\danngleich.wav", ""},  // 63
    {"Audio\\prosechos_dmnchst.wav", ""},  // 64
    {"Audio\\tdrm_strssnvrlauf_e.wav", ""},  // 65
    {"Audio\\akolothiste_folgen.wav", ""},  // 66
    {"Audio\\minete_halten.wav", ""},  // 67
    {"Audio\\tdrm_strssnvrlauf_m.wav", ""},  // 68
    {"Audio\\overspeedlimit_gr.wav", ""},  // 69
    {"Audio\\", ""},  // 70
    {"Audio\\", ""},  // 71
    {"Audio\\zielerreicht.wav", ""},  // 72
    {"Audio\\nichtdirekterreichbar.wav", ""},  // 73
    {"Audio\\rtnfhrngendtjztz.wav", ""},  // 74
    {"Audio\\sieverlassen.wav", ""},  // 75
    {"Audio\\gelkb.wav", ""},  // 76
    {"Audio\\yapuliora_sehrlange.wav", ""},  // 77
    {"Audio\\alaxte_wechseln.wav", ""},  // 78
    {"Audio\\ktefthenci_richtung.wav", ""},  // 79
    {"Audio\\porias_verlauf.wav", ""},  // 80
    {"Audio\\", ""},  // 81
    {"Audio\\yia01.wav", ""},  // 82
    {"Audio\\yia02.wav", ""},  // 83
    {"Audio\\yia03.wav", ""},  // 84
    {"Audio\\yia04.wav", ""},  // 85
    {"Audio\\yia05.wav", ""},  // 86
    {"Audio\\yia06.wav", ""},  // 87
    {"Audio\\yia07.wav", ""},  // 88
    {"Audio\\yia08.wav", ""},  // 89
    {"Audio\\yia09.wav", ""},  // 90
    {"Audio\\folgenderauto.wav", ""},  // 91
    {"Audio\\zielpflrvhtng.wav", ""},  // 92
    {"Audio\\bstgnbitteziel.wav", ""},  // 93
    {"Audio\\zielnchteindtg.wav", ""},  // 94
    {"Audio\\routistbrchnt.wav", ""},  // 95
    {"Audio\\routwrdbrchnt.wav", ""},  // 96
    {"Audio\\siehaben_gelkb_verlassen.wav", ""},  // 97
    {"Audio\\routeaktualisiert.wav", ""},  // 98
    {"Audio\\routest\xf6rungen.wav", ""},  // 99
    {"Audio\\keineausweichroute.wav", ""},  // 100
};

// Built from the array at compile time, so it is ready before any constructor runs, even that of a
// static object in another source file. The array's size is fixed by kRows: an extra row fails to
// compile, but a missing one compiles and leaves an empty row at the end, so kRows must change
// together with the list.
constexpr WavPhraseRows kTable(kGreekRows);

}  // namespace

// Gives out a reference to the one constant table, which lasts as long as the program, so a caller
// may keep it and must not free it. GreekVoicePrompter passes it to its base class on
// construction, and its row constants are positions in this table.
const WavPhraseRows& GreekPhraseTable::Rows() { return kTable; }
