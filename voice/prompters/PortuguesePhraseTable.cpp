/*
 * Holds the Portuguese recordings as one compile-time array and hands out a single shared view of
 * it. A row is known only by its position: the prompter's row constants index straight into the
 * array, and so do sums such as first ordinal 41 + 2 = row 43. Inserting or removing a row in the
 * middle therefore moves the later phrases onto wrong recordings without any compile error in the
 * prompter. Rows that hold just the folder name no recording but keep their place, so that the
 * numbers after them stay put.
 */
#include "voice/prompters/PortuguesePhraseTable.h"

namespace {

// Code page 1252. The labels are empty: data/voice/pt.tsv says what each recording says.
constexpr WavPhraseRow kPortugueseRows[PortuguesePhraseTable::kRows] = {
    {"Audio\\50.wav", ""},  // 0
    {"Audio\\100.wav", ""},  // 1
    {"Audio\\150.wav", ""},  // 2
    {"Audio\\200.wav", ""},  // 3
    {"Audio\\300.wav", ""},  // 4
    {"Audio\\400.wav", ""},  // 5
    {"Audio\\500.wav", ""},  // 6
    {"Audio\\600.wav", ""},  // 7
    {"Audio\\700.wav", ""},  // 8
    {"Audio\\1000.wav", ""},  // 9
    {"Audio\\im_tunnel.wav", ""},  // 10
    {"Audio\\nach_tunnel.wav", ""},  // 11
    {"Audio\\600.wav", ""},  // 12
    {"Audio\\700.wav", ""},  // 13
    {"Audio\\-In_1.wav", ""},  // 14
    {"Audio\\jetzt.wav", ""},  // 15
    {"Audio\\achtung.wav", ""},  // 16
    {"Audio\\im_kreis.wav", ""},  // 17
    {"Audio\\-In_1.wav", ""},  // 18
    {"Audio\\", ""},  // 19
    {"Audio\\rechts.wav", ""},  // 20
    {"Audio\\hrechts.wav", ""},  // 21
    {"Audio\\srechts.wav", ""},  // 22
    {"Audio\\", ""},  // 23
    {"Audio\\links.wav", ""},  // 24
    {"Audio\\hlinks.wav", ""},  // 25
    {"Audio\\slinks.wav", ""},  // 26
    {"Audio\\", ""},  // 27
    {"Audio\\uturn.wav", ""},  // 28
    {"Audio\\fallsmoeglich.wav", ""},  // 29
    {"Audio\\", ""},  // 30
    {"Audio\\", ""},  // 31
    {"Audio\\gerade.wav", ""},  // 32
    {"Audio\\dazu.wav", ""},  // 33
    {"Audio\\ab_wechseln.wav", ""},  // 34
    {"Audio\\fr_wechseln.wav", ""},  // 35
    {"Audio\\", ""},  // 36
    {"Audio\\", ""},  // 37
    {"Audio\\abfahren.wav", ""},  // 38
    {"Audio\\-Autobahn.wav", ""},  // 39
    {"Audio\\achtung.wav", ""},  // 40
    {"Audio\\1te.wav", ""},  // 41
    {"Audio\\2te.wav", ""},  // 42
    {"Audio\\3te.wav", ""},  // 43
    {"Audio\\4te.wav", ""},  // 44
    {"Audio\\5te.wav", ""},  // 45
    {"Audio\\6te.wav", ""},  // 46
    {"Audio\\7te.wav", ""},  // 47
    {"Audio\\8te.wav", ""},  // 48
    {"Audio\\9te.wav", ""},  // 49
    {"Audio\\10te.wav", ""},  // 50
    {"Audio\\11te.wav", ""},  // 51
    {"Audio\\12te.wav", ""},  // 52
    {"Audio\\13te.wav", ""},  // 53
    {"Audio\\14te.wav", ""},  // 54
    {"Audio\\15te.wav", ""},  // 55
    {"Audio\\zweite.wav", ""},  // 56
    {"Audio\\dritte.wav", ""},  // 57
    {"Audio\\-Abbiegen.wav", ""},  // 58
    {"Audio\\-Abfahren.wav", ""},  // 59
    {"Audio\\abfahrt.wav", ""},  // 60
    {"Audio\\", ""},  // 61
    {"Audio\\", ""},  // 62
    {"Audio\\danach_gleich.wav", ""},  // 63
    {"Audio\\demnaechst.wav", ""},  // 64
    {"Audio\\dsv.wav", ""},  // 65
    {"Audio\\dsvf.wav", ""},  // 66
    {"Audio\\", ""},  // 67
    {"Audio\\keepright.wav", ""},  // 68
    {"Audio\\keepleft.wav", ""},  // 69
    {"Audio\\", ""},  // 70
    {"Audio\\", ""},  // 71
    {"Audio\\destreached.wav", ""},  // 72
    {"Audio\\destnotreach.wav", ""},  // 73
    {"Audio\\rfendet.wav", ""},  // 74
    {"Audio\\-Sieverlassen.wav", ""},  // 75
    {"Audio\\gelkb.wav", ""},  // 76
    {"Audio\\sehrlange.wav", ""},  // 77
    {"Audio\\", ""},  // 78
    {"Audio\\overspeedlimit_pt.wav", ""},  // 79
    {"Audio\\", ""},  // 80
    {"Audio\\nachkv.wav", ""},  // 81
    {"Audio\\1.wav", ""},  // 82
    {"Audio\\2.wav", ""},  // 83
    {"Audio\\3.wav", ""},  // 84
    {"Audio\\4.wav", ""},  // 85
    {"Audio\\5.wav", ""},  // 86
    {"Audio\\6.wav", ""},  // 87
    {"Audio\\7.wav", ""},  // 88
    {"Audio\\8.wav", ""},  // 89
    {"Audio\\9.wav", ""},  // 90
    {"Audio\\ab_folgen.wav", ""},  // 91
    {"Audio\\zielinpfeil.wav", ""},  // 92
    {"Audio\\zielbestaetigen.wav", ""},  // 93
    {"Audio\\zielmehrdeutig.wav", ""},  // 94
    {"Audio\\routeistberechnet.wav", ""},  // 95
    {"Audio\\routewirdberechnet.wav", ""},  // 96
    {"Audio\\siehaben_gelkb_verlassen.wav", ""},  // 97
    {"Audio\\pausedist.wav", ""},  // 98
    {"Audio\\23links.wav", ""},  // 99
    {"Audio\\23rechts.wav", ""},  // 100
    {"Audio\\km.wav", ""},  // 101
    {"Audio\\meter.wav", ""},  // 102
    {"Audio\\kvvirar.wav", ""},  // 103
    {"Audio\\routeaktualisiert.wav", ""},  // 104
    {"Audio\\routest\xf6rungen.wav", ""},  // 105
};

// The view covers an array whose length is pinned to kRows: a 107th row would not compile, but a
// missing row would, leaving a default-filled entry at the end. Being constexpr, the view is ready
// before any dynamic initialisation runs, so a prompter created by another static object can
// already use it. The path in row 105 spells its ö as the single byte \xf6, which keeps it in code
// page 1252 whatever encoding the source is saved in.
constexpr WavPhraseRows kTable(kPortugueseRows);

}  // namespace

// Returns a reference to the one static view, not a copy. RecordedVoicePrompter keeps only the
// address of its rows and needs them to outlive it, which static storage guarantees.
const WavPhraseRows& PortuguesePhraseTable::Rows() { return kTable; }
