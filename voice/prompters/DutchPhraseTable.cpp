/*
 * Pairs Dutch recordings with texts for speech in one constant array and hands it to the row-table
 * base. An entry's position is its phrase number, so inserting or removing one renumbers all that
 * follow; the empty rows hold their numbers open. The ordinals and the single digits stand in
 * unbroken runs, which lets a number be turned into a row by adding: the third ordinal is 41 + 2 =
 * 43, "3te ", and row 60 after it gives "3te afslag nemen ". Each non-empty text ends in a space,
 * so that texts set one after another stay apart.
 */
#include "voice/prompters/DutchPhraseTable.h"

namespace {

// Several recordings keep the German name of the row ("rechts", "demnaechst"); they hold Dutch
// speech. The turns carry their verb ("300 meter rechts afslaan"): the direction alone is no
// instruction. Rows 16 and 40 share one recording ("Achtung"). Row 100 is not used by the prompter.
constexpr PhraseRow kPhraseRows[DutchPhraseTable::kRows] = {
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
    {"Audio\\im_tunnel.wav", "In de tunnel "},  // 10
    {"Audio\\nach_tunnel.wav", "Na de tunnel "},  // 11
    {"Audio\\meter.wav", "meter "},  // 12
    {"Audio\\.wav", ""},  // 13
    {"Audio\\.wav", ""},  // 14
    {"Audio\\jetzt.wav", "Nu "},  // 15
    {"Audio\\Achtung.wav", "Let op "},  // 16
    {"Audio\\im_kv.wav", "Op de rotonde "},  // 17
    {"Audio\\.wav", ""},  // 18
    {"Audio\\.wav", ""},  // 19
    {"Audio\\rechts.wav", "Rechts afslaan "},  // 20
    {"Audio\\hrechts.wav", "Half rechts afslaan "},  // 21
    {"Audio\\srechts.wav", "Scherp rechts afslaan "},  // 22
    {"Audio\\.wav", ""},  // 23
    {"Audio\\links.wav", "Links afslaan "},  // 24
    {"Audio\\hlinks.wav", "Half links afslaan "},  // 25
    {"Audio\\slinks.wav", "Scherp links afslaan "},  // 26
    {"Audio\\.wav", ""},  // 27
    {"Audio\\bittewenden.wav", "Keer a.u.b. om "},  // 28
    {"Audio\\wm_bw.wav", "Keer om indien mogelijk "},  // 29
    {"Audio\\.wav", ""},  // 30
    {"Audio\\.wav", ""},  // 31
    {"Audio\\gerade.wav", "Rechtdoor rijden "},  // 32
    {"Audio\\daroom.wav", "daroom "},  // 33
    {"Audio\\ab_wechseln.wav", "Van snelweg wisselen "},  // 34
    {"Audio\\fr_wechseln.wav", "Van rijrichting wisselen "},  // 35
    {"Audio\\daroom_rfahren.wav", "daroom rechts rijden "},  // 36
    {"Audio\\daroom_lfahren.wav", "daroom links rijden "},  // 37
    {"Audio\\ab_verlassen.wav", "de snelweg verlaten "},  // 38
    {"Audio\\.wav", ""},  // 39
    {"Audio\\Achtung.wav", "Let op "},  // 40
    {"Audio\\1te.wav", "1te "},  // 41
    {"Audio\\2te.wav", "2te "},  // 42
    {"Audio\\3te.wav", "3te "},  // 43
    {"Audio\\4te.wav", "4te "},  // 44
    {"Audio\\5te.wav", "5te "},  // 45
    {"Audio\\6te.wav", "6te "},  // 46
    {"Audio\\7te.wav", "7te "},  // 47
    {"Audio\\8te.wav", "8te "},  // 48
    {"Audio\\9te.wav", "9te "},  // 49
    {"Audio\\10te.wav", "10te "},  // 50
    {"Audio\\11te.wav", "11te "},  // 51
    {"Audio\\12te.wav", "12te "},  // 52
    {"Audio\\13te.wav", "13te "},  // 53
    {"Audio\\14te.wav", "14te "},  // 54
    {"Audio\\15te.wav", "15te "},  // 55
    {"Audio\\zweite.wav", "tweede "},  // 56
    {"Audio\\dritte.wav", "derde "},  // 57
    {"Audio\\.wav", ""},  // 58
    {"Audio\\.wav", ""},  // 59
    {"Audio\\ausfahrt_nehmen.wav", "afslag nemen "},  // 60
    {"Audio\\.wav", ""},  // 61
    {"Audio\\.wav", ""},  // 62
    {"Audio\\danach_gleich.wav", "daarna meteen "},  // 63
    {"Audio\\demnaechst.wav", "binnenkort "},  // 64
    {"Audio\\dsv.wav", "Het wegverloop "},  // 65
    {"Audio\\folgen.wav", "volgen "},  // 66
    {"Audio\\.wav", ""},  // 67
    {"Audio\\rhalten.wav", "rechts houden "},  // 68
    {"Audio\\lhalten.wav", "links houden "},  // 69
    {"Audio\\rfahren.wav", "rechts aanhouden "},  // 70
    {"Audio\\lfahren.wav", "links aanhouden "},  // 71
    {"Audio\\destreached.wav", "U hebt uw bestemming bereikt "},  // 72
    {"Audio\\destnotreach.wav", "de opgegeven bestemming is niet direct bereikbaar "},  // 73
    {"Audio\\rfendet.wav", "de routebegeleiding eindigt nu "},  // 74
    {"Audio\\sieverlassen.wav", "U verlaat "},  // 75
    {"Audio\\gelkb.wav", "het geladen kaartgebied "},  // 76
    {"Audio\\sehrlange.wav", "heel lang "},  // 77
    {"Audio\\.wav", ""},  // 78
    {"Audio\\overspeedlimit_nl.wav", "let op de maximumsnelheid "},  // 79
    {"Audio\\km.wav", "Kilometer "},  // 80
    {"Audio\\NachKV.wav", "Na de rotonde "},  // 81
    {"Audio\\1.wav", "1 "},  // 82
    {"Audio\\2.wav", "2 "},  // 83
    {"Audio\\3.wav", "3 "},  // 84
    {"Audio\\4.wav", "4 "},  // 85
    {"Audio\\5.wav", "5 "},  // 86
    {"Audio\\6.wav", "6 "},  // 87
    {"Audio\\7.wav", "7 "},  // 88
    {"Audio\\8.wav", "8 "},  // 89
    {"Audio\\9.wav", "9 "},  // 90
    {"Audio\\ab_folgen.wav", "de snelweg verder volgen "},  // 91
    {"Audio\\zielinpfeil.wav", "de bestemming ligt in de richting van de pijl "},  // 92
    {"Audio\\zielbestaetigen.wav", "bevestig a.u.b. de bestemming "},  // 93
    {"Audio\\zielmehrdeutig.wav", "het adres is niet eenduidig "},  // 94
    {"Audio\\routeistberechnet.wav", "de route is berekend "},  // 95
    {"Audio\\routewirdberechnet.wav", "de route wordt berekend "},  // 96
    {"Audio\\siehaben_gelkb_verlassen.wav", "U hebt het geladen kaartgebied verlaten "},  // 97
    {"Audio\\routeaktualisiert.wav", "uw route is bijgewerkt "},  // 98
    {"Audio\\routest\xf6rungen.wav", "de route bevat verkeersstoringen "},  // 99
    {"Audio\\keineausweichroute.wav", "er kan geen alternatieve route worden berekend "},  // 100
};

}  // namespace

// The array is declared with kRows entries, the same count that is passed here. An entry too many
// stops the build, but one too few would compile and leave the last row without its strings. The
// array has static storage, so it lives as long as the program and no table object has to copy or
// release it. Row 99 writes one letter of its file name as the escape \xf6; the escape ends there
// because the next letter, r, is no hex digit. A letter from a to f in that place would be read as
// part of it.
DutchPhraseTable::DutchPhraseTable() : RowPhraseTable(kPhraseRows, kRows, "naar ", "richting ", kLanguageId) {}
