/*
 * Holds the German phrases as one constant table in which a row number leads to both a recording
 * and the matching speech text. The prompter composes lists of row numbers, and GetWav or
 * GetRowText then turns such a number into a file path or into words. Row positions are therefore
 * the contract: the prompter has them as constants and also calculates them, for ordinals, numbers
 * and letters. The onto word, the towards word and the language code are not rows; the constructor
 * hands them to the base class. Nothing here changes after construction.
 */
#include "voice/prompters/GermanPhraseTable.h"

namespace {

// One phrase in its two forms, which have to say the same thing because the same row number serves
// both. The members are filled by position, path first and text second; both are plain character
// pointers, so a swapped pair would still compile. The array has a fixed size of kRows: one row
// too many is a compile error, but one too few leaves null pointers in the last row without any
// message. A new phrase therefore belongs at the end, together with a larger kRows, since
// inserting it in the middle would shift the rows behind it.
struct Row {
  // A path does not identify a row. Rows 14 and 18 both play in_1.wav, and abfahren.wav serves row
  // 38 with "die autobahn verlassen " as well as row 59 with "abfahren ". Replacing a recording
  // can thus change several phrases, and a search from path to row would be ambiguous. The doubled
  // backslash in the source is a single one in the string, so row 15 is Audio, one backslash,
  // jetzt.wav. The numbers in the file names are not row numbers: num_7.wav is row 107.
  const char* wav;   // relative to the language's audio folder; "Audio\.wav" for an unused row
  // Umlauts are single bytes of code page 1252 written as hex escapes, for example \xfc for the u
  // umlaut in row 0. A hex escape takes in as many hex digits as follow it. Row 64 is therefore
  // split into two literals: in one piece the c of "chst" would be read as a third digit, giving
  // \xe4c, which does not fit a char. A new text with a letter from a to f or a digit right behind
  // an escape needs the same split.
  const char* text;  // spoken with a speech voice
};

// The rows that the prompter does not use keep texts of their recordings, so that the phrase
// generator can speak every file.
constexpr Row kPhraseRows[GermanPhraseTable::kRows] = {
    {"Audio\\50m.wav", "f\xfcnfzig "},  // 0
    {"Audio\\100m.wav", "hundert "},  // 1
    {"Audio\\150m.wav", "hundertf\xfcnfzig "},  // 2
    {"Audio\\200m.wav", "zweihundert "},  // 3
    {"Audio\\300m.wav", "dreihundert "},  // 4
    {"Audio\\400m.wav", "vierhundert "},  // 5
    {"Audio\\500m.wav", "f\xfcnfhundert "},  // 6
    {"Audio\\600m.wav", "sechshundert "},  // 7
    {"Audio\\700m.wav", "siebenhundert "},  // 8
    {"Audio\\1000m.wav", "tausend "},  // 9
    {"Audio\\im_tunnel.wav", "Im Tunnel "},  // 10
    {"Audio\\nach_tunnel.wav", "Nach dem Tunnel "},  // 11
    {"Audio\\meter.wav", "metern "},  // 12
    {"Audio\\km.wav", "kilometer "},  // 13
    {"Audio\\in_1.wav", "In "},  // 14
    {"Audio\\jetzt.wav", "Jetzt "},  // 15
    {"Audio\\achtung.wav", "Achtung "},  // 16
    {"Audio\\im_kreis.wav", "Im Kreisverkehr "},  // 17
    {"Audio\\in_1.wav", "In "},  // 18
    {"Audio\\.wav", ""},  // 19
    {"Audio\\rechts.wav", "Rechts "},  // 20
    {"Audio\\hrechts.wav", "Halb Rechts "},  // 21
    {"Audio\\srechts.wav", "Scharf Rechts "},  // 22
    {"Audio\\.wav", ""},  // 23
    {"Audio\\links.wav", "Links "},  // 24
    {"Audio\\hlinks.wav", "Halb Links "},  // 25
    {"Audio\\slinks.wav", "Scharf Links "},  // 26
    {"Audio\\.wav", ""},  // 27
    {"Audio\\uturn.wav", "bitte wenden "},  // 28
    {"Audio\\fallsmoeglich.wav", "Wenn m\xf6glich "},  // 29
    {"Audio\\undder.wav", "und der "},  // 30
    {"Audio\\.wav", ""},  // 31
    {"Audio\\gerade.wav", "Geradeaus fahren "},  // 32
    {"Audio\\dazu.wav", "Dazu "},  // 33
    {"Audio\\ab_wechseln.wav", "Die Autobahn wechseln "},  // 34
    {"Audio\\fr_wechseln.wav", "Die Fahrtrichtung wechseln "},  // 35
    {"Audio\\.wav", ""},  // 36
    {"Audio\\.wav", ""},  // 37
    {"Audio\\abfahren.wav", "die autobahn verlassen "},  // 38
    {"Audio\\dieautobahn.wav", "die autobahn"},  // 39
    {"Audio\\achtung.wav", "Achtung "},  // 40
    {"Audio\\abfahrt_1.wav", "die erste "},  // 41
    {"Audio\\abfahrt_2.wav", "die zweite"},  // 42
    {"Audio\\abfahrt_3.wav", "die dritte "},  // 43
    {"Audio\\abfahrt_4.wav", "die vierte "},  // 44
    {"Audio\\abfahrt_5.wav", "die f\xfcnfte "},  // 45
    {"Audio\\abfahrt_6.wav", "die sechste "},  // 46
    {"Audio\\abfahrt_7.wav", "die siebte "},  // 47
    {"Audio\\abfahrt_8.wav", "die achte "},  // 48
    {"Audio\\abfahrt_9.wav", "die neunte "},  // 49
    {"Audio\\abfahrt_10.wav", "die zehnte "},  // 50
    {"Audio\\abfahrt_11.wav", "die elfte "},  // 51
    {"Audio\\abfahrt_12.wav", "die zw\xf6lfte "},  // 52
    {"Audio\\abfahrt_13.wav", "die dreizehnte "},  // 53
    {"Audio\\abfahrt_14.wav", "die vierzehnte "},  // 54
    {"Audio\\abfahrt_15.wav", "die f\xfcnfzehnte"},  // 55
    {"Audio\\zweite.wav", "die zweite "},  // 56
    {"Audio\\dritte.wav", "die dritte "},  // 57
    {"Audio\\abbiegen.wav", "Abbiegen "},  // 58
    {"Audio\\abfahren.wav", "abfahren "},  // 59
    {"Audio\\abfahrt_nehmen.wav", "Abfahrt nehmen "},  // 60
    {"Audio\\silence.wav", ""},  // 61
    {"Audio\\.wav", ""},  // 62
    {"Audio\\danach_gleich.wav", "danach gleich "},  // 63
    {"Audio\\demnaechst.wav", "demn\xe4" "chst "},  // 64
    {"Audio\\demsv.wav", "Dem Strassenverlauf "},  // 65
    {"Audio\\folgen.wav", "folgen "},  // 66
    {"Audio\\.wav", ""},  // 67
    {"Audio\\keepright.wav", "rechts halten "},  // 68
    {"Audio\\keepleft.wav", "links halten "},  // 69
    {"Audio\\overspeedlimit_de.wav", "bitte beachten Sie die Geschwindigkeitsbegrenzung "},  // 70
    {"Audio\\.wav", ""},  // 71
    {"Audio\\destreached.wav", "sie haben Ihr Ziel erreicht "},  // 72
    {"Audio\\destnotreach.wav", "das angegebene Ziel ist nicht direkt erreichbar"},  // 73
    {"Audio\\rfendet.wav", "die Routenf\xfchrung endet jetzt "},  // 74
    {"Audio\\sieverlassen.wav", "Sie verlassen "},  // 75
    {"Audio\\gelkb.wav", "Den geladenen Kartenbereich "},  // 76
    {"Audio\\sehrlange.wav", "sehr lange "},  // 77
    {"Audio\\kokaausroubewe.wav", "Es kann keine ausweichroute berechnet werden "},  // 78
    {"Audio\\rouentvstoer.wav", "Die Route enth\xe4lt verkehrsst\xf6rungen "},  // 79
    {"Audio\\rouwurdeakt.wav", "Ihre Route wurde aktualisiert "},  // 80
    {"Audio\\nachkv.wav", "Nach dem Kreisverkehr "},  // 81
    {"Audio\\1km.wav", "einen "},  // 82
    {"Audio\\2km.wav", "zwei kilometer "},  // 83
    {"Audio\\3km.wav", "drei kilometer "},  // 84
    {"Audio\\4km.wav", "vier kilometer "},  // 85
    {"Audio\\5km.wav", "f\xfcnf kilometer "},  // 86
    {"Audio\\6km.wav", "sechs kilometer "},  // 87
    {"Audio\\7km.wav", "sieben kilometer "},  // 88
    {"Audio\\8km.wav", "acht kilometer "},  // 89
    {"Audio\\9km.wav", "neun kilometer "},  // 90
    {"Audio\\ab_folgen.wav", "der Autobahn weiter folgen "},  // 91
    {"Audio\\zielinpfeil.wav", "das Ziel liegt in Pfeilrichtung "},  // 92
    {"Audio\\zielbestaetigen.wav", "best\xe4tigen Sie bitte das Ziel "},  // 93
    {"Audio\\zielmehrdeutig.wav", "die Adresse ist nicht eindeutig "},  // 94
    {"Audio\\routeistberechnet.wav", "die Route ist berechnet "},  // 95
    {"Audio\\routewirdberechnet.wav", "die Route wird berechnet "},  // 96
    {"Audio\\siehaben_gelkb_verlassen.wav", "Sie haben den geladenen Kartenbereich verlassen "},  // 97
    {"Audio\\kokaausroubewe.wav", "Es kann keine ausweichroute berechnet werden "},  // 98
    {"Audio\\rouwurdeakt.wav", "Ihre Route wurde aktualisiert "},  // 99
    {"Audio\\rouentvstoer.wav", "Die Route enth\xe4lt verkehrsst\xf6rungen "},  // 100
    {"Audio\\num_1.wav", "eins "},  // 101
    {"Audio\\num_2.wav", "zwei "},  // 102
    {"Audio\\num_3.wav", "drei "},  // 103
    {"Audio\\num_4.wav", "vier "},  // 104
    {"Audio\\num_5.wav", "f\xfcnf "},  // 105
    {"Audio\\num_6.wav", "sechs "},  // 106
    {"Audio\\num_7.wav", "sieben "},  // 107
    {"Audio\\num_8.wav", "acht "},  // 108
    {"Audio\\num_9.wav", "neun "},  // 109
    {"Audio\\num_10.wav", "zehn "},  // 110
    {"Audio\\num_11.wav", "elf "},  // 111
    {"Audio\\num_12.wav", "zw\xf6lf "},  // 112
    {"Audio\\num_13.wav", "dreizehn "},  // 113
    {"Audio\\num_14.wav", "vierzehn "},  // 114
    {"Audio\\num_15.wav", "f\xfcnfzehn "},  // 115
    {"Audio\\num_16.wav", "sechzehn "},  // 116
    {"Audio\\num_17.wav", "siebzehn "},  // 117
    {"Audio\\num_18.wav", "achtzehn "},  // 118
    {"Audio\\num_19.wav", "neunzehn "},  // 119
    {"Audio\\num_20.wav", "zwanzig "},  // 120
    {"Audio\\num_30.wav", "drei\xdfig "},  // 121
    {"Audio\\num_40.wav", "vierzig "},  // 122
    {"Audio\\num_50.wav", "f\xfcnfzig "},  // 123
    {"Audio\\num_60.wav", "sechszig "},  // 124
    {"Audio\\num_70.wav", "siebzig "},  // 125
    {"Audio\\num_80.wav", "achtzig "},  // 126
    {"Audio\\num_90.wav", "neunzig "},  // 127
    {"Audio\\num_100.wav", "einhundert "},  // 128
    {"Audio\\num_200.wav", "zweihundert "},  // 129
    {"Audio\\num_300.wav", "dreihundert "},  // 130
    {"Audio\\num_400.wav", "vierhundert "},  // 131
    {"Audio\\num_500.wav", "f\xfcnfhundert "},  // 132
    {"Audio\\num_600.wav", "sechshundert "},  // 133
    {"Audio\\num_700.wav", "siebenhundert "},  // 134
    {"Audio\\num_800.wav", "achthundert "},  // 135
    {"Audio\\num_900.wav", "neunhundert"},  // 136
    {"Audio\\tausend.wav", "tausend"},  // 137
    {"Audio\\.wav", ""},  // 138
    {"Audio\\.wav", ""},  // 139
    {"Audio\\.wav", ""},  // 140
    {"Audio\\.wav", ""},  // 141
    {"Audio\\.wav", ""},  // 142
    {"Audio\\.wav", ""},  // 143
    {"Audio\\.wav", ""},  // 144
    {"Audio\\.wav", ""},  // 145
    {"Audio\\num_1und.wav", "einund "},  // 146
    {"Audio\\num_2und.wav", "zweiund "},  // 147
    {"Audio\\num_3und.wav", "dreiund "},  // 148
    {"Audio\\num_4und.wav", "vierund "},  // 149
    {"Audio\\num_5und.wav", "f\xfcnfund "},  // 150
    {"Audio\\num_6und.wav", "sechsund "},  // 151
    {"Audio\\num_7und.wav", "siebenund "},  // 152
    {"Audio\\num_8und.wav", "achtund "},  // 153
    {"Audio\\num_9und.wav", "neunund"},  // 154
    {"Audio\\num_hundert.wav", "hundert "},  // 155
    {"Audio\\.wav", ""},  // 156
    {"Audio\\num_2h.wav", "zwei "},  // 157
    {"Audio\\num_3h.wav", "drei "},  // 158
    {"Audio\\num_4h.wav", "vier "},  // 159
    {"Audio\\num_5h.wav", "f\xfcnf "},  // 160
    {"Audio\\num_6h.wav", "sechs "},  // 161
    {"Audio\\num_7h.wav", "sieben "},  // 162
    {"Audio\\num_8h.wav", "acht "},  // 163
    {"Audio\\num_9h.wav", "neun "},  // 164
    {"Audio\\num_20p.wav", "zwanzig "},  // 165
    {"Audio\\num_30p.wav", "dreissig "},  // 166
    {"Audio\\num_40p.wav", "vierzig "},  // 167
    {"Audio\\num_50p.wav", "f\xfcnfzig "},  // 168
    {"Audio\\num_60p.wav", "sechszig "},  // 169
    {"Audio\\num_70p.wav", "siebzig "},  // 170
    {"Audio\\num_80p.wav", "achtzig "},  // 171
    {"Audio\\num_90p.wav", "neunzig "},  // 172
    {"Audio\\.wav", ""},  // 173
    {"Audio\\.wav", ""},  // 174
    {"Audio\\.wav", ""},  // 175
    {"Audio\\.wav", ""},  // 176
    {"Audio\\.wav", ""},  // 177
    {"Audio\\.wav", ""},  // 178
    {"Audio\\.wav", ""},  // 179
    {"Audio\\c_a.wav", "A "},  // 180
    {"Audio\\c_b.wav", "B "},  // 181
    {"Audio\\c_c.wav", "C "},  // 182
    {"Audio\\c_d.wav", "D "},  // 183
    {"Audio\\c_e.wav", "E "},  // 184
    {"Audio\\c_f.wav", "F "},  // 185
    {"Audio\\c_g.wav", "G "},  // 186
    {"Audio\\c_h.wav", "H "},  // 187
    {"Audio\\c_i.wav", "I "},  // 188
    {"Audio\\c_j.wav", "J "},  // 189
    {"Audio\\c_k.wav", "K "},  // 190
    {"Audio\\c_l.wav", "L "},  // 191
    {"Audio\\c_m.wav", "M "},  // 192
    {"Audio\\c_n.wav", "N "},  // 193
    {"Audio\\c_o.wav", "O "},  // 194
    {"Audio\\c_p.wav", "P "},  // 195
    {"Audio\\c_q.wav", "Q "},  // 196
    {"Audio\\c_r.wav", "R "},  // 197
    {"Audio\\c_s.wav", "S "},  // 198
    {"Audio\\c_t.wav", "T "},  // 199
    {"Audio\\c_u.wav", "U "},  // 200
    {"Audio\\c_v.wav", "V "},  // 201
    {"Audio\\c_w.wav", "W "},  // 202
    {"Audio\\c_x.wav", "X "},  // 203
    {"Audio\\c_y.wav", "Y "},  // 204
    {"Audio\\c_z.wav", "Z "},  // 205
    {"Audio\\weiterfolgen.wav", "weiter folgen "},  // 206
    {"Audio\\der.wav", "der "},  // 207
    {"Audio\\aufdie.wav", "auf die "},  // 208
    {"Audio\\wechseln.wav", "wechseln "},  // 209
    {"Audio\\dieautobahn.wav", "die autobahn "},  // 210
    {"Audio\\verlassen.wav", "verlassen "},  // 211
};

}  // namespace

// Both words end in a blank because the road or place name is put directly behind them, as in
// "richtung " and then "A7". The language code is what the prompter compares with the code of a
// signpost text before it speaks it, so a signpost in another language is left out.
// GermanVoicePrompter::AddExitBlock passes its own literal "richtung ", so a change of the towards
// word has to be made there too.
GermanPhraseTable::GermanPhraseTable() : PhraseTable("auf ", "richtung ", kLanguageId) {}

// Valid numbers run from 0 to 211: 180 answers the recording of the letter A, while 212 and
// negative numbers answer null instead of reading outside the array. The caller has to expect that
// null. The pointer leads to a string literal, so it stays valid for the whole run of the program
// and must not be freed. The path is relative, and the folder of the language still has to be put
// in front of it.
const char* GermanPhraseTable::GetWav(int id) const { return id >= 0 && id < kRows ? kPhraseRows[id].wav : nullptr; }

// Uses the same numbers and the same bounds as GetWav, so a list composed once can be either
// played or spoken: row 83 is 2km.wav there and "zwei kilometer " here. The bytes are code page
// 1252, so code that expects UTF-8 has to convert them first; the umlaut bytes are not valid UTF-8
// on their own. This answer also points to a literal and is null for a number outside the table.
const char* GermanPhraseTable::GetRowText(int id) const { return id >= 0 && id < kRows ? kPhraseRows[id].text : nullptr; }
