/*
 * Holds the fixed list of recordings for the Czech voice and hands it out as one constant table. A
 * phrase is known here by its row position alone, so the order of the rows is part of the
 * contract: inserting or removing one in the middle shifts every later phrase to another
 * recording. The numbers behind the rows are only comments and have to be kept in step by hand.
 * Each path is relative and begins with the Audio folder, its doubled backslash standing for a
 * single one.
 */
#include "voice/prompters/CzechPhraseTable.h"

namespace {

// Code page 1250. The labels are empty: data/voice/cz.tsv says what each recording says.
constexpr WavPhraseRow kCzechRows[CzechPhraseTable::kRows] = {
    {"Audio\\50m1.wav", ""},  // 0
    {"Audio\\100_2.wav", ""},  // 1
    {"Audio\\150_6.wav", ""},  // 2
    {"Audio\\200_4.wav", ""},  // 3
    {"Audio\\300_1.wav", ""},  // 4
    {"Audio\\400_2.wav", ""},  // 5
    {"Audio\\500_1.wav", ""},  // 6
    {"Audio\\600_1.wav", ""},  // 7
    {"Audio\\700_1.wav", ""},  // 8
    {"Audio\\1000m__3.wav", ""},  // 9
    {"Audio\\metrech_meter2.wav", ""},  // 10
    {"Audio\\1500m_2.wav", ""},  // 11
    {"Audio\\nyni_jetzt4.wav", ""},  // 12
    {"Audio\\odbocte_abbiegen10.wav", ""},  // 13
    {"Audio\\jed'te_fahren9.wav", ""},  // 14
    {"Audio\\rovne_gradaus11.wav", ""},  // 15
    {"Audio\\sdrzte_haltn(rchng)12.wav", ""},  // 16
    {"Audio\\vlevo_links_E(hltn)5.wav", ""},  // 17
    {"Audio\\vprvo_rchts_E(hltn)4.wav", ""},  // 18
    {"Audio\\prosim_bitte1.wav", ""},  // 19
    {"Audio\\otocte_wenden1.wav", ""},  // 20
    {"Audio\\mirnje_halb1.wav", ""},  // 21
    {"Audio\\zanedloho_demnchst9.wav", ""},  // 22
    {"Audio\\doprva_rechts_e1.wav", ""},  // 23
    {"Audio\\ostre_scharf1.wav", ""},  // 24
    {"Audio\\wenn moeglich4.wav", ""},  // 25
    {"Audio\\doleva_links_e1.wav", ""},  // 26
    {"Audio\\po_nach1.wav", ""},  // 27
    {"Audio\\na_im11.wav", ""},  // 28
    {"Audio\\krhovm_krsverkhr6.wav", ""},  // 29
    {"Audio\\vyjydte_nehmn6.wav", ""},  // 30
    {"Audio\\na(nachvjedte).wav", ""},  // 31
    {"Audio\\odbocce_abfahrt_e8.wav", ""},  // 32
    {"Audio\\1ste1.wav", ""},  // 33
    {"Audio\\2te1.wav", ""},  // 34
    {"Audio\\3te1.wav", ""},  // 35
    {"Audio\\4te1.wav", ""},  // 36
    {"Audio\\5te1.wav", ""},  // 37
    {"Audio\\6te1.wav", ""},  // 38
    {"Audio\\7te1.wav", ""},  // 39
    {"Audio\\8te1.wav", ""},  // 40
    {"Audio\\9te1.wav", ""},  // 41
    {"Audio\\10te1.wav", ""},  // 42
    {"Audio\\11te1.wav", ""},  // 43
    {"Audio\\12te1.wav", ""},  // 44
    {"Audio\\objezdu_abbiegen_e5.wav", ""},  // 45
    {"Audio\\budetemenit_wechseln_1.wav", ""},  // 46
    {"Audio\\dalnice_autbhn_m1.wav", ""},  // 47
    {"Audio\\dalnice_autbhn_e1.wav", ""},  // 48
    {"Audio\\budetePokracovatDalePo(folgenBeiABahn).wav", ""},  // 49
    {"Audio\\smrsde_fhrtrchtng_e2.wav", ""},  // 50
    {"Audio\\smrsde_fhrtrchtng_m1.wav", ""},  // 51
    {"Audio\\proto_dazu1.wav", ""},  // 52
    {"Audio\\opuste_verlssn1.wav", ""},  // 53
    {"Audio\\pote_dnchglch1.wav", ""},  // 54
    {"Audio\\holdderefterstraks.wav", ""},  // 55
    {"Audio\\drejderefterstraks.wav", ""},  // 56
    {"Audio\\prcrctj_strsnvrlaf7.wav", ""},  // 57
    {"Audio\\pttslnci_folgen_e2.wav", ""},  // 58
    {"Audio\\drztese_halten1.wav", ""},  // 59
    {"Audio\\napravo_rechts_e1.wav", ""},  // 60
    {"Audio\\rtewrdbrchnt2.wav", ""},  // 61
    {"Audio\\rteistbrchnt2.wav", ""},  // 62
    {"Audio\\sihbnihrzilerrcht3.wav", ""},  // 63
    {"Audio\\destnotreach.wav", ""},  // 64
    {"Audio\\leavingmap.wav", ""},  // 65
    {"Audio\\willleavemap.wav", ""},  // 66
    {"Audio\\rtnfhrngendthir1.wav", ""},  // 67
    {"Audio\\pttslnci_folgen_m2.wav", ""},  // 68
    {"Audio\\(KM)X=01_1.wav", ""},  // 69
    {"Audio\\(KM)X=02_1.wav", ""},  // 70
    {"Audio\\(KM)X=03_1.wav", ""},  // 71
    {"Audio\\(KM)X=04_1.wav", ""},  // 72
    {"Audio\\(KM)X=05_1.wav", ""},  // 73
    {"Audio\\(KM)X=06_1.wav", ""},  // 74
    {"Audio\\(KM)X=07_1.wav", ""},  // 75
    {"Audio\\(KM)X=08_1.wav", ""},  // 76
    {"Audio\\(KM)X=09_1.wav", ""},  // 77
    {"Audio\\(KM)X=10_1.wav", ""},  // 78
    {"Audio\\stale_lange3.wav", ""},  // 79
    {"Audio\\kiloeq1_1.wav", ""},  // 80
    {"Audio\\kilobigger1.wav", ""},  // 81
    {"Audio\\kilobigger4_1.wav", ""},  // 82
    {"Audio\\zilinpflrchtung2.wav", ""},  // 83
    {"Audio\\pak_danach1.wav", ""},  // 84
    {"Audio\\ihned_gleich1.wav", ""},  // 85
    {"Audio\\hned_gleich1.wav", ""},  // 86
    {"Audio\\bstgnsieziel1.wav", ""},  // 87
    {"Audio\\zlnchteindtg1.wav", ""},  // 88
    {"Audio\\sdrzte_haltn(rchng)1.wav", ""},  // 89
    {"Audio\\afterthetunnel.wav", ""},  // 90
    {"Audio\\insidethetunnel.wav", ""},  // 91
    {"Audio\\prcrctj_strsnvrlaf3.wav", ""},  // 92
    {"Audio\\ontheleft.wav", ""},  // 93
    {"Audio\\yards.wav", ""},  // 94
    {"Audio\\miles.wav", ""},  // 95
    {"Audio\\km.wav", ""},  // 96
    {"Audio\\yardsfast.wav", ""},  // 97
    {"Audio\\druhou_2te1.wav", ""},  // 98
    {"Audio\\treti_3te1.wav", ""},  // 99
    {"Audio\\keineausweichroute.wav", ""},  // 100
    {"Audio\\routeaktualisiert.wav", ""},  // 101
    {"Audio\\routest\xf6" "rungen.wav", ""},  // 102
    {"Audio\\zielnichtdirekt.wav", ""},  // 103
    {"Audio\\overspeedlimit_cz.wav", ""},  // 104
    {"Audio\\kilometr_x=1_2.wav", ""},  // 105
    {"Audio\\proto_dazu5.wav", ""},  // 106
    {"Audio\\", ""},  // 107
    {"Audio\\", ""},  // 108
    {"Audio\\", ""},  // 109
    {"Audio\\", ""},  // 110
    {"Audio\\", ""},  // 111
    {"Audio\\", ""},  // 112
    {"Audio\\13te1.wav", ""},  // 113
    {"Audio\\14te1.wav", ""},  // 114
    {"Audio\\15te1.wav", ""},  // 115
    {"Audio\\", ""},  // 116
    {"Audio\\", ""},  // 117
    {"Audio\\", ""},  // 118
    {"Audio\\", ""},  // 119
    {"Audio\\", ""},  // 120
    {"Audio\\", ""},  // 121
    {"Audio\\", ""},  // 122
    {"Audio\\", ""},  // 123
    {"Audio\\", ""},  // 124
    {"Audio\\", ""},  // 125
    {"Audio\\", ""},  // 126
    {"Audio\\", ""},  // 127
    {"Audio\\", ""},  // 128
    {"Audio\\", ""},  // 129
    {"Audio\\", ""},  // 130
    {"Audio\\", ""},  // 131
    {"Audio\\", ""},  // 132
    {"Audio\\", ""},  // 133
    {"Audio\\", ""},  // 134
    {"Audio\\", ""},  // 135
    {"Audio\\", ""},  // 136
    {"Audio\\", ""},  // 137
    {"Audio\\", ""},  // 138
    {"Audio\\", ""},  // 139
    {"Audio\\", ""},  // 140
    {"Audio\\", ""},  // 141
    {"Audio\\", ""},  // 142
    {"Audio\\", ""},  // 143
    {"Audio\\", ""},  // 144
};

// Numbered phrases do not form one run. Going by the file names, 1ste to 12te are at rows 33 to 44
// and 13te to 15te at rows 113 to 115, so the row is 32 + n up to 12 and 100 + n from 13 on: 12
// gives 44, 13 gives 113. Rows holding just the folder name no recording but keep the later
// positions fixed. The path in row 102 contains the byte 0xF6, an o with umlaut in code page 1250
// but not valid UTF-8 there, so it must not be read as UTF-8.
constexpr WavPhraseRows kTable(kCzechRows);

}  // namespace

// The table is a constexpr object, so it is ready before any dynamic initialization runs and may
// be used from another static object's constructor. Every call returns the same object, which
// lasts for the whole run and is not the caller's to free. The row array and the table are local
// to this source, which leaves this method as the way to reach them.
const WavPhraseRows& CzechPhraseTable::Rows() { return kTable; }
