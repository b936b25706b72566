/*
 * Gives each French phrase number both a recording and a text, so that a sentence built as a list
 * of numbers can be played or spoken by a speech voice. The two getters read the same constant
 * array, and the constructor hands the base class the few fixed words that belong to no row. The
 * position in the array is the phrase number, so rows may be replaced in place but not inserted or
 * reordered; distances, kilometres (30 to 38) and ordinals (41 to 52) stand in rising order.
 */
#include "voice/prompters/FrenchPhraseTable.h"

namespace {

// Both pointers refer to string literals, so nothing is owned or freed. Nearly all texts end in a
// blank, which lets them be joined without adding separators; keep it in new rows. Accented
// letters are written as hex escapes, and a literal is split after one because the escape would
// otherwise swallow following letters that are also hex digits: in "termin\xe9" "e " the last e
// would become part of the escape.
struct Row {
  const char* wav;   // relative to the language's audio folder; "Audio\\" for an unused row
  const char* text;  // spoken with a speech voice
};

// Row 27 is the infinitive of row 26 ("serrer"), said after "preparez-vous a". Row 83 is a pause.
// Rows 86 to 88 say what the other languages have rows for: the route contains traffic
// disruptions, no alternative route can be calculated, the route has been updated.
constexpr Row kPhraseRows[FrenchPhraseTable::kRows] = {
    {"Audio\\50.wav", "50 m\xe8" "tres "},  // 0
    {"Audio\\100.wav", "100 m\xe8" "tres "},  // 1
    {"Audio\\150.wav", "150 m\xe8" "tres "},  // 2
    {"Audio\\200.wav", "200 m\xe8" "tres "},  // 3
    {"Audio\\300.wav", "300 m\xe8" "tres "},  // 4
    {"Audio\\400.wav", "400 m\xe8" "tres "},  // 5
    {"Audio\\500.wav", "500 m\xe8" "tres "},  // 6
    {"Audio\\600.wav", "600 m\xe8" "tres "},  // 7
    {"Audio\\700.wav", "700 m\xe8" "tres "},  // 8
    {"Audio\\800.wav", "800 m\xe8" "tres "},  // 9
    {"Audio\\900.wav", "900 m\xe8" "tres "},  // 10
    {"Audio\\1000.wav", "1000 m\xe8" "tres "},  // 11
    {"Audio\\1500.wav", "1500 m\xe8" "tres "},  // 12
    {"Audio\\", " "},  // 13
    {"Audio\\maintenant.wav", "maintenant "},  // 14
    {"Audio\\tourner.wav", "tourner "},  // 15
    {"Audio\\agauche.wav", "\xe0" " gauche "},  // 16
    {"Audio\\adroite.wav", "\xe0" " droite "},  // 17
    {"Audio\\toutafait.wav", "tout "},  // 18
    {"Audio\\legerement.wav", "l\xe9" "g\xe8" "rement "},  // 19
    {"Audio\\puis.wav", "puis "},  // 20
    {"Audio\\prendre.wav", "prendre "},  // 21
    {"Audio\\preparezvousa.wav", "pr\xe9" "parez-vous \xe0" " "},  // 22
    {"Audio\\", " "},  // 23
    {"Audio\\", " "},  // 24
    {"Audio\\allertoutdroit.wav", "aller tout droit "},  // 25
    {"Audio\\serrez.wav", "serrez "},  // 26
    {"Audio\\serrer.wav", "serrer "},  // 27
    {"Audio\\suivrecetteroute.wav", "suivre cette route "},  // 28
    {"Audio\\sur.wav", "sur "},  // 29
    {"Audio\\1km.wav", "1 kilom\xe8" "tre "},  // 30
    {"Audio\\2km.wav", "2 kilom\xe8" "tres "},  // 31
    {"Audio\\3km.wav", "3 kilom\xe8" "tres "},  // 32
    {"Audio\\4km.wav", "4 kilom\xe8" "tres "},  // 33
    {"Audio\\5km.wav", "5 kilom\xe8" "tres "},  // 34
    {"Audio\\6km.wav", "6 kilom\xe8" "tres "},  // 35
    {"Audio\\7km.wav", "7 kilom\xe8" "tres "},  // 36
    {"Audio\\8km.wav", "8 kilom\xe8" "tres "},  // 37
    {"Audio\\9km.wav", "9 kilom\xe8" "tres "},  // 38
    {"Audio\\jusqua.wav", "jusqu'\xe0" " la prochaine instruction "},  // 39
    {"Audio\\rondpoint.wav", "au rond-point "},  // 40
    {"Audio\\lapremiere.wav", "la premi\xe8" "re "},  // 41
    {"Audio\\ladeuxieme.wav", "la deuxi\xe8" "me "},  // 42
    {"Audio\\latroisieme.wav", "la troisi\xe8" "me "},  // 43
    {"Audio\\laquatrieme.wav", "la quatri\xe8" "me "},  // 44
    {"Audio\\lacinquieme.wav", "la cinqui\xe8" "me "},  // 45
    {"Audio\\lasixieme.wav", "la sixi\xe8" "me "},  // 46
    {"Audio\\laseptieme.wav", "la septi\xe8" "me "},  // 47
    {"Audio\\lahuitieme.wav", "la huiti\xe8" "me "},  // 48
    {"Audio\\laneuvieme.wav", "la neuvi\xe8" "me "},  // 49
    {"Audio\\ladixieme.wav", "la dixi\xe8" "me "},  // 50
    {"Audio\\laonzieme.wav", "la onzi\xe8" "me "},  // 51
    {"Audio\\ladouzieme.wav", "la douzi\xe8" "me "},  // 52
    {"Audio\\", " "},  // 53
    {"Audio\\", " "},  // 54
    {"Audio\\desquepossible.wav", "d\xe8" "s que possible "},  // 55
    {"Audio\\fairedemitour_.wav", "faire demi-tour "},  // 56
    {"Audio\\fairedemitour.wav", "faire demi-tour "},  // 57
    {"Audio\\", " "},  // 58
    {"Audio\\pour.wav", "pour "},  // 59
    {"Audio\\changer.wav", "changer "},  // 60
    {"Audio\\sortie.wav", "sortie "},  // 61
    {"Audio\\rester.wav", "rester "},  // 62
    {"Audio\\surcetteautoroute.wav", "sur cette autoroute "},  // 63
    {"Audio\\", " "},  // 64
    {"Audio\\duchampcartedisp.wav", "du champ de la carte disponible "},  // 65
    {"Audio\\vousallezsortir.wav", "vous allez bient\xf4" "t sortir "},  // 66
    {"Audio\\vousetessortis.wav", "vous \xea" "tes sortis "},  // 67
    {"Audio\\destinationpasaccessible.wav", "votre destination n'est pas accessible avec votre v\xe9" "hicule "},  // 68
    {"Audio\\arrives.wav", "vous \xea" "tes arriv\xe9" " \xe0" " destination "},  // 69
    {"Audio\\laidenavigationterminee.wav", "L'aide \xe0" " la navigation est maintenant termin\xe9" "e "},  // 70
    {"Audio\\fleche.wav", "votre destination finale se trouve dans le sens de la fl\xe8" "che "},  // 71
    {"Audio\\calcul.wav", "le calcul d'itin\xe9" "raire "},  // 72
    {"Audio\\encours.wav", "est en cours "},  // 73
    {"Audio\\terminee.wav", "est termin\xe9" " "},  // 74
    {"Audio\\apres.wav", "apr\xe8" "s "},  // 75
    {"Audio\\dans.wav", "dans "},  // 76
    {"Audio\\tunnel.wav", "le tunnel "},  // 77
    {"Audio\\preciser.wav", "merci de pr\xe9" "ciser l'adresse saisie "},  // 78
    {"Audio\\confirmer.wav", "merci de confirmer votre destination "},  // 79
    {"Audio\\dedirection.wav", "de direction "},  // 80
    {"Audio\\_a.wav", "\xe0" " "},  // 81
    {"Audio\\_suivrecetteroute.wav", "suivre cette route "},  // 82
    {"Audio\\silence.wav", ""},  // 83
    {"Audio\\quitterlautoroute.wav", "quitter l'autoroute "},  // 84
    {"Audio\\changerdautoroute.wav", "changer d'autoroute "},  // 85
    {"Audio\\bouchons.wav", "l'itin\xe9" "raire comporte des bouchons "},  // 86
    {"Audio\\pasditineraire.wav", "aucun itin\xe9" "raire de remplacement ne peut \xea" "tre calcul\xe9" " "},  // 87
    {"Audio\\itinerairemisajour.wav", "votre itin\xe9" "raire a \xe9" "t\xe9" " mis \xe0" " jour "},  // 88
    {"Audio\\overspeedlimit_fr.wav", "veuillez respecter la limitation de vitesse "},  // 89
};

}  // namespace

// The two phrases end in a blank like the row texts, so the next word can follow directly. The
// rows themselves are not passed to the base class; they are reached through the getters below.
FrenchPhraseTable::FrenchPhraseTable() : PhraseTable("vers la ", "direction ", kLanguageId) {}

// Any number outside 0 to kRows - 1 gives null, so a -1 used as "no row" is harmless here. An
// unused row is different: number 13 gives the bare folder "Audio\", not null, so a null test
// alone does not tell whether there is a recording. The string has static storage and stays valid.
const char* FrenchPhraseTable::GetWav(int id) const { return id >= 0 && id < kRows ? kPhraseRows[id].wav : nullptr; }

// Has the same bounds as GetWav, so one number is either valid for both or null for both. An
// unused row gives a single blank rather than null. Texts are not unique: rows 56 and 57 read the
// same, as do 28 and 82, but name different recordings, so a row can't be found again from its
// text.
const char* FrenchPhraseTable::GetRowText(int id) const {
  return id >= 0 && id < kRows ? kPhraseRows[id].text : nullptr;
}
