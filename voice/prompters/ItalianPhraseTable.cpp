/*
 * Supplies the Italian vocabulary as a fixed array in which a row's position is its id, the number
 * the Italian prompter puts into its phrase lists. Each row pairs a recording's path with the same
 * words as speech text, so a list of ids can be played either way. The prompter also works ids out
 * by arithmetic: exits are kind + 31 (kind 10 is row 41, kind 24 row 55) and kilometres are 81 +
 * km (rows 82 to 90). Inserting or removing a row, even a bare "Audio\\.wav" one, therefore shifts
 * every later id and changes what is said.
 */
#include "voice/prompters/ItalianPhraseTable.h"

namespace {

// Row 58 is a short pause. Rows 38 and 40 are two recordings of the same words, and 48 holds the
// whole phrase of the eighth exit.
constexpr PhraseRow kPhraseRows[ItalianPhraseTable::kRows] = {
    {"Audio\\50m.wav", "50 metri "},  // 0
    {"Audio\\100m.wav", "100 metri "},  // 1
    {"Audio\\150m.wav", "150 metri "},  // 2
    {"Audio\\200m.wav", "200 metri "},  // 3
    {"Audio\\300m.wav", "300 metri "},  // 4
    {"Audio\\400m.wav", "400 metri "},  // 5
    {"Audio\\500m.wav", "500 metri "},  // 6
    {"Audio\\600m.wav", "600 metri "},  // 7
    {"Audio\\700m.wav", "700 metri "},  // 8
    {"Audio\\1000m.wav", "1000 metri "},  // 9
    {"Audio\\imtunnel.wav", "nel tunnel "},  // 10
    {"Audio\\nachtunnel.wav", "dopo il tunnel "},  // 11
    {"Audio\\tra.wav", "tra "},  // 12
    {"Audio\\.wav", ""},  // 13
    {"Audio\\.wav", ""},  // 14
    {"Audio\\jetzt.wav", "adesso "},  // 15
    {"Audio\\.wav", ""},  // 16
    {"Audio\\allarotatoria.wav", "alla rotatoria "},  // 17
    {"Audio\\.wav", ""},  // 18
    {"Audio\\.wav", ""},  // 19
    {"Audio\\rechts.wav", "girare a destra "},  // 20
    {"Audio\\hrechts.wav", "girare leggermnete a destra "},  // 21
    {"Audio\\srechts.wav", "effettuare una curva stretta a destra "},  // 22
    {"Audio\\.wav", ""},  // 23
    {"Audio\\links.wav", "girare a sinistra "},  // 24
    {"Audio\\hlinks.wav", "girare leggermente a sinistra "},  // 25
    {"Audio\\slinks.wav", "effettuare una curva stretta a sinistra "},  // 26
    {"Audio\\.wav", ""},  // 27
    {"Audio\\uturn.wav", "effettuare un inversione a U "},  // 28
    {"Audio\\sepossibile.wav", "appena possibile "},  // 29
    {"Audio\\.wav", ""},  // 30
    {"Audio\\.wav", ""},  // 31
    {"Audio\\gerade.wav", "proseguire diritto "},  // 32
    {"Audio\\dazu.wav", "per questo "},  // 33
    {"Audio\\ab_wechseln.wav", "cambiare autostrada "},  // 34
    {"Audio\\fr_wechseln.wav", "cambiare direzione di marcia "},  // 35
    {"Audio\\ab_folgen.wav", "seguire l autostrada "},  // 36
    {"Audio\\sequirelastrada.wav", "seguire la strada "},  // 37
    {"Audio\\prenderela2.wav", "prendere la "},  // 38
    {"Audio\\ab_verlassen.wav", "uscire dall autostrada "},  // 39
    {"Audio\\prenderela.wav", "prendere la "},  // 40
    {"Audio\\abfahrt_1.wav", "1. uscita "},  // 41
    {"Audio\\abfahrt_2.wav", "2. uscita "},  // 42
    {"Audio\\abfahrt_3.wav", "3. uscita "},  // 43
    {"Audio\\abfahrt_4.wav", "4. uscita "},  // 44
    {"Audio\\abfahrt_5.wav", "5. uscita "},  // 45
    {"Audio\\abfahrt_6.wav", "6. uscita "},  // 46
    {"Audio\\abfahrt_7.wav", "7. uscita "},  // 47
    {"Audio\\prendere_abfahrt_8.wav", "prendere la 8. uscita "},  // 48
    {"Audio\\abfahrt_9.wav", "9. uscita "},  // 49
    {"Audio\\abfahrt_10.wav", "10. uscita "},  // 50
    {"Audio\\abfahrt_11.wav", "11. uscita "},  // 51
    {"Audio\\abfahrt_12.wav", "12. uscita "},  // 52
    {"Audio\\abfahrt_13.wav", "13. uscita "},  // 53
    {"Audio\\abfahrt_14.wav", "14. uscita "},  // 54
    {"Audio\\abfahrt_15.wav", "15. uscita "},  // 55
    {"Audio\\zweite.wav", "seconda "},  // 56
    {"Audio\\dritte.wav", "terza "},  // 57
    {"Audio\\silence.wav", ""},  // 58
    {"Audio\\abfahren.wav", "uscire "},  // 59
    {"Audio\\abfahrt_nehmen.wav", "prendere l uscita "},  // 60
    {"Audio\\.wav", ""},  // 61
    {"Audio\\subitodopo.wav", "subito dopo "},  // 62
    {"Audio\\subitodopo.wav", "subito dopo "},  // 63
    {"Audio\\demnaechst.wav", "Tra poco "},  // 64
    {"Audio\\.wav", ""},  // 65
    {"Audio\\fino_alla_prossima.wav", "sulla strada "},  // 66
    {"Audio\\sipregasequirelastrada.wav", "si prega di seguire la strada "},  // 67
    {"Audio\\rhalten.wav", "mantenere la destra "},  // 68
    {"Audio\\lhalten.wav", "mantenere la sinistra "},  // 69
    {"Audio\\overspeedlimit_it.wav", "si prega di osservare il limite di velocit\xe1 "},  // 70
    {"Audio\\.wav", ""},  // 71
    {"Audio\\destreached.wav", "avete raggiunto la vostra destinazione "},  // 72
    {"Audio\\destnotreach.wav", "la destinazione indicata non \xe8 raggiungibile direttamente "},  // 73
    {"Audio\\rfendet.wav", "il percorso guidato termina qui "},  // 74
    {"Audio\\sievelassenjetzt.wav", "Ora state abbandonando "},  // 75
    {"Audio\\geladenenkb.wav", "la zona della cartina caricata "},  // 76
    {"Audio\\sehrlange.wav", "molto a lungo "},  // 77
    {"Audio\\sieverlassendemn.wav", "State per abbandonare "},  // 78
    {"Audio\\siehabenverlassen.wav", "Avete abbandonato "},  // 79
    {"Audio\\.wav", ""},  // 80
    {"Audio\\nachkv.wav", "Dopo la rotatoria "},  // 81
    {"Audio\\1km.wav", "per 1km"},  // 82
    {"Audio\\2km.wav", "per 2km"},  // 83
    {"Audio\\3km.wav", "per 3km"},  // 84
    {"Audio\\4km.wav", "per 4km"},  // 85
    {"Audio\\5km.wav", "per 5km"},  // 86
    {"Audio\\6km.wav", "per 6km"},  // 87
    {"Audio\\7km.wav", "per 7km"},  // 88
    {"Audio\\8km.wav", "per 8km"},  // 89
    {"Audio\\9km.wav", "per 9km"},  // 90
    {"Audio\\ab_folgen.wav", "seguire l autostrada "},  // 91
    {"Audio\\zielinpfeil.wav", "La destinazine si trova nella direzione della freccia "},  // 92
    {"Audio\\zielbestaetigen.wav", "Confermare la destinazione "},  // 93
    {"Audio\\zielmehrdeutig.wav", "La destinazione scelta non \xe8 chiara "},  // 94
    {"Audio\\routeistberechnet.wav", "Il percorso \xe8 stato calcolato "},  // 95
    {"Audio\\routewirdberechnet.wav", "Il percorso sta per essere calcolato "},  // 96
    {"Audio\\siehaben_gelkb_verlassen.wav", "Avete abbandonato la zona della cartina caricata "},  // 97
    {"Audio\\routeaktualisiert.wav", "Il vostro percorso \xe8 stato aggiornato "},  // 98
    {"Audio\\routest\xf6rungen.wav", "Il vostro percorso \xe8 cambiato in seguito alla nuova situazione della circolazione "},  // 99
};

}  // namespace

// The base class gets the row array, which has static storage and so outlives every table built on
// it. An initializer beyond kRows fails to compile, but a missing one compiles and leaves null
// pointers in the last row, so the count needs checking by hand. Texts carry their own trailing
// space, as do the two words passed here; rows 82 to 90 have none and stand last in the prompter's
// follow-the-road list. Accented letters are one-byte hex escapes: a following character that is
// itself a hex digit would be read as part of the escape.
ItalianPhraseTable::ItalianPhraseTable() : RowPhraseTable(kPhraseRows, kRows, "sulla ", "in direzione ", kLanguageId) {}
