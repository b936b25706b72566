/*
 * Supplies the Spanish vocabulary as a constant array that pairs a recording with the text for the
 * speech engine, and passes it to RowPhraseTable when a table is made. SpanishVoicePrompter.cpp
 * picks phrases by row number, partly through named constants and partly by sums such as 60 +
 * sub-code or kind + 11. The groups must therefore stay unbroken and in order: ordinals from 21,
 * distances from 63, kilometre counts from 81. Adding or deleting a row in the middle shifts the
 * ones behind it and changes sentences without a compile error.
 */
#include "voice/prompters/SpanishPhraseTable.h"

namespace {

// The texts carry no trailing blank: the speech engine is handed each phrase on its own.
constexpr PhraseRow kPhraseRows[SpanishPhraseTable::kRows] = {
    {"Audio\\it_homing_for_destination_1.wav", "la gu\xed" "a de ruta finalizar\xe1 ahora"},  // 0
    {"Audio\\it_homing_for_destination_2.wav", "el destino se encuentra en la direcci\xf3n de la flecha"},  // 1
    {"Audio\\it_new_route_around_traffic_disruption.wav", "su ruta ha sido actualizada"},  // 2
    {"Audio\\it_route_contains_traffic_disruptions.wav", "attention. la ruta tiene incidencias de tr\xe1" "fico"},  // 3
    {"Audio\\it_no_route_around_traffic_disruption.wav", "no se puede calcular una ruta alternativa a la incidencia de tr\xe1" "fico"},  // 4
    {"Audio\\it_calculating_route.wav", "calculando ruta"},  // 5
    {"Audio\\it_route_calculated.wav", "la ruta se ha calculando"},  // 6
    {"Audio\\it_destination_ambig.wav", "el destino seleccionado no est\xe1 claro"},  // 7
    {"Audio\\it_commit_destination.wav", "confirme el destino"},  // 8
    {"Audio\\it_destination_not_reachable.wav", "el destino indicado no se puede alcanzar de forma directa"},  // 9
    {"Audio\\it_over_speed_limit.wav", "atienda a la limitaci\xf3n de velocidad"},  // 10
    {"Audio\\it_leaving_map_now.wav", "est\xe1 abandonando ahora el \xe1rea del mapa cargado"},  // 11
    {"Audio\\it_leaving_map_soon.wav", "en breve abandonar\xe1 el \xe1rea del mapa cargado"},  // 12
    {"Audio\\it_leaving_map_past.wav", "ha abandonado el \xe1rea del mapa cargado"},  // 13
    {"Audio\\tt_destination_reached.wav", "ha alcanzado el destino"},  // 14
    {"Audio\\tt_dest_not_directly_reachable.wav", "el destino seleccionado no se puede alcanzar de forma directa"},  // 15
    {"Audio\\.wav", ""},  // 16
    {"Audio\\.wav", ""},  // 17
    {"Audio\\.wav", ""},  // 18
    {"Audio\\.wav", ""},  // 19
    {"Audio\\.wav", ""},  // 20
    {"Audio\\la_1.wav", "la primera"},  // 21
    {"Audio\\la_2.wav", "la segunda"},  // 22
    {"Audio\\la_3.wav", "la tercera"},  // 23
    {"Audio\\la_4.wav", "la cuarta"},  // 24
    {"Audio\\la_5.wav", "la quinta"},  // 25
    {"Audio\\la_6.wav", "la sexta"},  // 26
    {"Audio\\la_7.wav", "la s\xe9ptima"},  // 27
    {"Audio\\la_8.wav", "la octava"},  // 28
    {"Audio\\la_9.wav", "la novena"},  // 29
    {"Audio\\la_10.wav", "la d\xe9" "cima"},  // 30
    {"Audio\\la_11.wav", "la und\xe9" "cima"},  // 31
    {"Audio\\la_12.wav", "la duod\xe9" "cima"},  // 32
    {"Audio\\la_13.wav", "la decimotercera"},  // 33
    {"Audio\\la_14.wav", "la decimocuarta"},  // 34
    {"Audio\\la_15.wav", "la quinseava"},  // 35
    {"Audio\\.wav", ""},  // 36
    {"Audio\\.wav", ""},  // 37
    {"Audio\\justo.wav", "justo"},  // 38
    {"Audio\\despues.wav", "despu\xe9s"},  // 39
    {"Audio\\en_breve.wav", "en breve"},  // 40
    {"Audio\\tome.wav", "tome"},  // 41
    {"Audio\\salida_in.wav", "salida"},  // 42
    {"Audio\\en_la_rotonda_[post].wav", "en la rotonda"},  // 43
    {"Audio\\seguir.wav", "seguir"},  // 44
    {"Audio\\recto.wav", "recto"},  // 45
    {"Audio\\cambie.wav", "cambie"},  // 46
    {"Audio\\el_sentido_de_la_marcha.wav", "el sentido de la marcha"},  // 47
    {"Audio\\doble.wav", "doble"},  // 48
    {"Audio\\ligeramente.wav", "ligeramente"},  // 49
    {"Audio\\del_todo.wav", "del todo"},  // 50
    {"Audio\\mantenerse.wav", "mantenerse"},  // 51
    {"Audio\\ahora_[pre].wav", "ahora"},  // 52
    {"Audio\\ahora.wav", "ahora"},  // 53
    {"Audio\\a_la_derecha.wav", "a la derecha"},  // 54
    {"Audio\\a_la_izquierda.wav", "a la izquierda"},  // 55
    {"Audio\\cambier.wav", "cambier"},  // 56
    {"Audio\\de_autopista.wav", "de autopista"},  // 57
    {"Audio\\la_autopista.wav", "la autopista"},  // 58
    {"Audio\\abandone.wav", "abandone"},  // 59
    {"Audio\\para_ello.wav", "para ello"},  // 60
    {"Audio\\en_[pre].wav", "en"},  // 61
    {"Audio\\metros.wav", "metros"},  // 62
    {"Audio\\dist_50.wav", "50"},  // 63
    {"Audio\\dist_100.wav", "100"},  // 64
    {"Audio\\dist_150.wav", "150"},  // 65
    {"Audio\\dist_200.wav", "200"},  // 66
    {"Audio\\dist_250.wav", "250"},  // 67
    {"Audio\\dist_300.wav", "300"},  // 68
    {"Audio\\dist_400.wav", "400"},  // 69
    {"Audio\\dist_500.wav", "500"},  // 70
    {"Audio\\dist_600.wav", "600"},  // 71
    {"Audio\\dist_700.wav", "700"},  // 72
    {"Audio\\dist_800.wav", "800"},  // 73
    {"Audio\\dist_900.wav", "900"},  // 74
    {"Audio\\dist_1000.wav", "1000"},  // 75
    {"Audio\\seguir_[pre].wav", "seguir"},  // 76
    {"Audio\\el_trazado_de_la.wav", "el trazado de la"},  // 77
    {"Audio\\carretera_[post].wav", "carretera"},  // 78
    {"Audio\\kilometro_[post].wav", "kil\xf3metro"},  // 79
    {"Audio\\kilometros_[post].wav", "kil\xf3metros"},  // 80
    {"Audio\\num_1.wav", "1"},  // 81
    {"Audio\\num_2.wav", "2"},  // 82
    {"Audio\\num_3.wav", "3"},  // 83
    {"Audio\\num_4.wav", "4"},  // 84
    {"Audio\\num_5.wav", "5"},  // 85
    {"Audio\\num_6.wav", "6"},  // 86
    {"Audio\\num_7.wav", "7"},  // 87
    {"Audio\\num_8.wav", "8"},  // 88
    {"Audio\\num_9.wav", "9"},  // 89
    {"Audio\\num_10.wav", "10"},  // 90
    {"Audio\\durante_un_largo_tiempo.wav", "durante un largo tiempo"},  // 91
    {"Audio\\en_el_tunel.wav", "en el t\xfanel"},  // 92
    {"Audio\\despues_del_tunel.wav", "despu\xe9s el t\xfanel"},  // 93
    {"Audio\\el_sentido_de_la_marcha_[post].wav", "el sentido de la marcha"},  // 94
    {"Audio\\cuando_sea_posible_[post].wav", "cuando sea posible"},  // 95
    {"Audio\\en_el_tunel_[post].wav", "en el t\xfanel"},  // 96
    {"Audio\\despues_del_tunel_[post].wav", "despu\xe9s el t\xfanel"},  // 97
};

}  // namespace

// The base gets the rows and their count, and the array outlives each table because it is static.
// kLanguageId is also what the prompter compares with the language of road names and signposts.
// When editing texts, keep the split literals: a hexadecimal escape swallows the hexadecimal
// digits that follow it, so "tr\xe1" "fico" must be cut before the f, while "s\xe9ptima" needs no
// cut because p is not such a digit. Words that occur twice, such as row 52 and row 53 "ahora",
// are separate recordings with the same text.
SpanishPhraseTable::SpanishPhraseTable() : RowPhraseTable(kPhraseRows, kRows, "", "", kLanguageId) {}
