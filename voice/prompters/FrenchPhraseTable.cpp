#include "voice/prompters/FrenchPhraseTable.h"

namespace {

struct Row {
  const char* wav;   // relative to the language's audio folder; "Audio\\" for an unused row
  const char* text;  // spoken with a speech voice
};

// Row 83 is a pause. Rows 86 to 88 say what the other languages have rows for: the route contains
// traffic disruptions, no alternative route can be calculated, the route has been updated.
constexpr Row kPhraseRows[FrenchPhraseTable::kRows] = {
    {"Audio\\50.wav", "50 metres "},  // 0
    {"Audio\\100.wav", "100 metres "},  // 1
    {"Audio\\150.wav", "150 metres "},  // 2
    {"Audio\\200.wav", "200 metres "},  // 3
    {"Audio\\300.wav", "300 metres "},  // 4
    {"Audio\\400.wav", "400 metres "},  // 5
    {"Audio\\500.wav", "500 metres "},  // 6
    {"Audio\\600.wav", "600 metres "},  // 7
    {"Audio\\700.wav", "700 metres "},  // 8
    {"Audio\\800.wav", "800 metres "},  // 9
    {"Audio\\900.wav", "900 metres "},  // 10
    {"Audio\\1000.wav", "1000 metres "},  // 11
    {"Audio\\1500.wav", "1500 metres "},  // 12
    {"Audio\\", " "},  // 13
    {"Audio\\maintenant.wav", "maintenant "},  // 14
    {"Audio\\tourner.wav", "tourner "},  // 15
    {"Audio\\agauche.wav", "a gauche "},  // 16
    {"Audio\\adroite.wav", "a droite "},  // 17
    {"Audio\\toutafait.wav", "tout "},  // 18
    {"Audio\\legerement.wav", "legerement "},  // 19
    {"Audio\\puis.wav", "puis "},  // 20
    {"Audio\\prendre.wav", "prendre "},  // 21
    {"Audio\\preparezvousa.wav", "preparez vous a "},  // 22
    {"Audio\\", " "},  // 23
    {"Audio\\", " "},  // 24
    {"Audio\\allertoutdroit.wav", "aller tout droit "},  // 25
    {"Audio\\serrez.wav", "serrez "},  // 26
    {"Audio\\", " "},  // 27
    {"Audio\\suivrecetteroute.wav", "suivre cette route "},  // 28
    {"Audio\\sur.wav", "sur "},  // 29
    {"Audio\\1km.wav", "1 kilometre "},  // 30
    {"Audio\\2km.wav", "2 kilometres "},  // 31
    {"Audio\\3km.wav", "3 kilometres "},  // 32
    {"Audio\\4km.wav", "4 kilometres "},  // 33
    {"Audio\\5km.wav", "5 kilometres "},  // 34
    {"Audio\\6km.wav", "6 kilometres "},  // 35
    {"Audio\\7km.wav", "7 kilometres "},  // 36
    {"Audio\\8km.wav", "8 kilometres "},  // 37
    {"Audio\\9km.wav", "9 kilometres "},  // 38
    {"Audio\\jusqua.wav", "jusqu a la prochaine instruction "},  // 39
    {"Audio\\rondpoint.wav", "au rond-point "},  // 40
    {"Audio\\lapremiere.wav", "la premiere "},  // 41
    {"Audio\\ladeuxieme.wav", "la deuxieme "},  // 42
    {"Audio\\latroisieme.wav", "la troisieme "},  // 43
    {"Audio\\laquatrieme.wav", "la quatrieme "},  // 44
    {"Audio\\lacinquieme.wav", "la cinquieme "},  // 45
    {"Audio\\lasixieme.wav", "la sixieme "},  // 46
    {"Audio\\laseptieme.wav", "la septieme "},  // 47
    {"Audio\\lahuitieme.wav", "la huitieme "},  // 48
    {"Audio\\laneuvieme.wav", "la neuvieme "},  // 49
    {"Audio\\ladixieme.wav", "la dixieme "},  // 50
    {"Audio\\laonzieme.wav", "la onzieme "},  // 51
    {"Audio\\ladouzieme.wav", "la douzieme "},  // 52
    {"Audio\\", " "},  // 53
    {"Audio\\", " "},  // 54
    {"Audio\\desquepossible.wav", "des que possible "},  // 55
    {"Audio\\fairedemitour_.wav", "faire demi tour "},  // 56
    {"Audio\\fairedemitour.wav", "faire demi tour "},  // 57
    {"Audio\\", " "},  // 58
    {"Audio\\pour.wav", "pour "},  // 59
    {"Audio\\changer.wav", "changer "},  // 60
    {"Audio\\sortie.wav", "sortie "},  // 61
    {"Audio\\rester.wav", "rester "},  // 62
    {"Audio\\surcetteautoroute.wav", "sur cette autoroute "},  // 63
    {"Audio\\", " "},  // 64
    {"Audio\\duchampcartedisp.wav", "du champ de la carte disponible "},  // 65
    {"Audio\\vousallezsortir.wav", "vous allez bientot sortir "},  // 66
    {"Audio\\vousetessortis.wav", "vous etes sortis "},  // 67
    {"Audio\\destinationpasaccessible.wav", "votre destination n est pas accessible avec votre vehicule "},  // 68
    {"Audio\\arrives.wav", "vous etes arrive a destination "},  // 69
    {"Audio\\laidenavigationterminee.wav", "L aide a la navigation est maintenant terminee "},  // 70
    {"Audio\\fleche.wav", "votre destination finale se trouve dans le sens de la fleche "},  // 71
    {"Audio\\calcul.wav", "le calcul d itieraire "},  // 72
    {"Audio\\encours.wav", "est en cours "},  // 73
    {"Audio\\terminee.wav", "est termine "},  // 74
    {"Audio\\apres.wav", "apres "},  // 75
    {"Audio\\dans.wav", "dans "},  // 76
    {"Audio\\tunnel.wav", "le tunnel "},  // 77
    {"Audio\\preciser.wav", "merci de preciser l adresse saisie "},  // 78
    {"Audio\\confirmer.wav", "merci de confirmer votre destination "},  // 79
    {"Audio\\dedirection.wav", "de direction "},  // 80
    {"Audio\\_a.wav", "a "},  // 81
    {"Audio\\_suivrecetteroute.wav", "suivre cette route "},  // 82
    {"Audio\\silence.wav", ""},  // 83
    {"Audio\\quitterlautoroute.wav", "quitter l autoroute "},  // 84
    {"Audio\\changerdautoroute.wav", "changer d autoroute "},  // 85
    {"Audio\\bouchons.wav", "l itineraire comporte des bouchons "},  // 86
    {"Audio\\pasditineraire.wav", "aucun itineraire de remplacement ne peut etre calcule "},  // 87
    {"Audio\\itinerairemisajour.wav", "votre itineraire a ete mis a jour "},  // 88
    {"Audio\\overspeedlimit_fr.wav", "veuillez respecter la limitation de vitesse "},  // 89
};

}  // namespace

FrenchPhraseTable::FrenchPhraseTable() : PhraseTable("vers la ", "direction ", kLanguageId) {}

const char* FrenchPhraseTable::GetWav(int id) const { return id >= 0 && id < kRows ? kPhraseRows[id].wav : nullptr; }

const char* FrenchPhraseTable::GetRowText(int id) const {
  return id >= 0 && id < kRows ? kPhraseRows[id].text : nullptr;
}
