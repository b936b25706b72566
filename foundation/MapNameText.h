// The names of the map (streets, places, roads) are bytes of the Western European code page, as
// the map compiler writes them, whatever language the device's screens speak; the screens draw
// text in the device's active code page. A map name becomes screen text here, and every screen
// that draws a map name draws what this gives: each letter the active page holds becomes its byte
// there, and a letter it lacks is written the way German writes without it (ä ae, ö oe, ü ue,
// ß ss; in a word of capitals AE, OE, UE, SS) or as its base letter (é e, ñ n). Under the Cyrillic
// page "Straße" is shown "Strasse" and "STRAßE" "STRASSE", never "StraЯe". The backslash with
// which the map joins a road's number and its name ("B96\FRIEDRICH-ENGELS-RING") is shown as a
// blank under every page.
#pragma once

#include <string>
#include <string_view>

// The code page of the map's names.
constexpr unsigned kMapNameCodePage = 1252;

// The map name as text of the active code page.
std::string ScreenTextOfMapName(std::string_view mapName);
// The same for a name that may be missing (null: empty).
std::string ScreenTextOfMapName(const char* mapName);
