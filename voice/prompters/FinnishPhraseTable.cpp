/*
 * Holds the recording names of the Finnish prompter and hands them out as one read-only table. A
 * row's position is its number, and the prompter addresses rows by number, so inserting or
 * removing a row in the middle shifts every later phrase. Some runs must also stay in order
 * because the prompter computes into them: rows 0 to 7 from the sub-code, 41 to 52 from the kind,
 * and those from 69 on from the kilometres. An entry with only the folder keeps its number
 * occupied without naming a recording. Accented letters are single bytes, E4 being "ä".
 */
#include "voice/prompters/FinnishPhraseTable.h"

namespace {

// Code page 1252. The labels are empty: data/voice/fi.tsv says what each recording says.
constexpr WavPhraseRow kFinnishRows[FinnishPhraseTable::kRows] = {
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
    {"Audio\\wennmoeglich.wav", ""},  // 10
    {"Audio\\imtunnel.wav", ""},  // 11
    {"Audio\\nachtunnel.wav", ""},  // 12
    {"Audio\\abfahrt.wav", ""},  // 13
    {"Audio\\aja.wav", ""},  // 14
    {"Audio\\dann_gleich.wav", ""},  // 15
    {"Audio\\demnaechst.wav", ""},  // 16
    {"Audio\\paasta.wav", ""},  // 17
    {"Audio\\dritte.wav", ""},  // 18
    {"Audio\\dsv.wav", ""},  // 19
    {"Audio\\folgen.wav", ""},  // 20
    {"Audio\\gerade.wav", ""},  // 21
    {"Audio\\imkv.wav", ""},  // 22
    {"Audio\\jetzt.wav", ""},  // 23
    {"Audio\\jyrkasti.wav", ""},  // 24
    {"Audio\\k\xe4\xe4ntym\xe4\xe4n.wav", ""},  // 25
    {"Audio\\K\xe4\xe4ny.wav", ""},  // 26
    {"Audio\\K\xe4\xe4ny_vnyt.wav", ""},  // 27
    {"Audio\\km.wav", ""},  // 28
    {"Audio\\loivasti.wav", ""},  // 29
    {"Audio\\metrin.wav", ""},  // 30
    {"Audio\\oikealle.wav", ""},  // 31
    {"Audio\\vasemmale.wav", ""},  // 32
    {"Audio\\pysy.wav", ""},  // 33
    {"Audio\\pysym\xe4\xe4n.wav", ""},  // 34
    {"Audio\\sehrlange.wav", ""},  // 35
    {"Audio\\tee.wav", ""},  // 36
    {"Audio\\tekemaan.wav", ""},  // 37
    {"Audio\\wenden.wav", ""},  // 38
    {"Audio\\zweite.wav", ""},  // 39
    {"Audio\\sita_varten.wav", ""},  // 40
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
    {"Audio\\svdemdgk.wav", ""},  // 53
    {"Audio\\svjedgk.wav", ""},  // 54
    {"Audio\\shdgkv.wav", ""},  // 55
    {"Audio\\nachkv.wav", ""},  // 56
    {"Audio\\poistu.wav", ""},  // 57
    {"Audio\\motorway.wav", ""},  // 58
    {"Audio\\poistumaan.wav", ""},  // 59
    {"Audio\\vaihda.wav", ""},  // 60
    {"Audio\\vaihtamaan.wav", ""},  // 61
    {"Audio\\ajosuuntaa.wav", ""},  // 62
    {"Audio\\seuraa.wav", ""},  // 63
    {"Audio\\seuraamaan.wav", ""},  // 64
    {"Audio\\vasemmala.wav", ""},  // 65
    {"Audio\\oikealla.wav", ""},  // 66
    {"Audio\\rfendet.wav", ""},  // 67
    {"Audio\\zielinpfeil.wav", ""},  // 68
    {"Audio\\1.wav", ""},  // 69
    {"Audio\\2.wav", ""},  // 70
    {"Audio\\3.wav", ""},  // 71
    {"Audio\\4.wav", ""},  // 72
    {"Audio\\5.wav", ""},  // 73
    {"Audio\\6.wav", ""},  // 74
    {"Audio\\7.wav", ""},  // 75
    {"Audio\\8.wav", ""},  // 76
    {"Audio\\9.wav", ""},  // 77
    {"Audio\\10.wav", ""},  // 78
    {"Audio\\kms.wav", ""},  // 79
    {"Audio\\", ""},  // 80
    {"Audio\\destreached.wav", ""},  // 81
    {"Audio\\", ""},  // 82
    {"Audio\\", ""},  // 83
    {"Audio\\RouteWBer.wav", ""},  // 84
    {"Audio\\routewurdeber.wav", ""},  // 85
    {"Audio\\destnotreach.wav", ""},  // 86
    {"Audio\\confirmdestination.wav", ""},  // 87
    {"Audio\\adressinfoambigous.wav", ""},  // 88
    {"Audio\\overspeedlimit_fi.wav", ""},  // 89
    {"Audio\\", ""},  // 90
    {"Audio\\", ""},  // 91
    {"Audio\\", ""},  // 92
    {"Audio\\", ""},  // 93
    {"Audio\\?yards.wav", ""},  // 94
    {"Audio\\?miles.wav", ""},  // 95
    {"Audio\\", ""},  // 96
    {"Audio\\?yardsFast.wav", ""},  // 97
    {"Audio\\", ""},  // 98
    {"Audio\\", ""},  // 99
    {"Audio\\", ""},  // 100
    {"Audio\\", ""},  // 101
    {"Audio\\", ""},  // 102
    {"Audio\\", ""},  // 103
    {"Audio\\", ""},  // 104
    {"Audio\\", ""},  // 105
    {"Audio\\", ""},  // 106
    {"Audio\\", ""},  // 107
    {"Audio\\", ""},  // 108
    {"Audio\\", ""},  // 109
    {"Audio\\", ""},  // 110
    {"Audio\\routeaktualisiert.wav", ""},  // 111
    {"Audio\\routest\xf6rungen.wav", ""},  // 112
    {"Audio\\keineausweichroute.wav", ""},  // 113
    {"Audio\\", ""},  // 114
    {"Audio\\", ""},  // 115
    {"Audio\\", ""},  // 116
};

// Built at compile time, so the table is ready before any start-up code runs. The array length is
// fixed by kRows: one row too many does not compile, but one too few does and leaves an entry
// without a name at the end. Change the list and kRows together.
constexpr WavPhraseRows kTable(kFinnishRows);

}  // namespace

// The table has static storage, so the reference stays valid for the whole run and the caller has
// nothing to free. The numbers the prompter plays are positions in this table: its constant 67,
// for example, selects Audio\rfendet.wav.
const WavPhraseRows& FinnishPhraseTable::Rows() { return kTable; }
