#include <gtest/gtest.h>

#include <string>

#include "foundation/MapNameText.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

namespace {

// A German map's names under every code page of the device's languages: the letters the active
// page holds keep their look (the byte changes where the page puts them elsewhere), the others are
// spelt without them, never drawn as another alphabet's letters.
TEST(MapNameTextTest, MapNamesKeepTheirLettersUnderEveryCodePage) {
  const struct {
    unsigned codePage;
    const char* name;
    const char* shown;
  } cases[] = {
      {ce::kCodePageWesternEurope, "Neubrandenburger Stra\xDF" "e", "Neubrandenburger Stra\xDF" "e"},
      {ce::kCodePageCyrillic, "Neubrandenburger Stra\xDF" "e", "Neubrandenburger Strasse"},
      {ce::kCodePageCyrillic, "M\xFCritzplatz", "Mueritzplatz"},
      {ce::kCodePageCyrillic, "\xC4rztehaus \xD6" "hringen", "Aerztehaus Oehringen"},
      {ce::kCodePageCyrillic, "Am \x84" "Alten\x93 Markt \x96 S\xFC" "d", "Am \x84" "Alten\x93 Markt \x96 Sued"},
      {ce::kCodePageGreek, "Caf\xE9 M\xFCller", "Cafe Mueller"},
      {ce::kCodePageCentralEurope, "Stra\xDF" "e am M\xFC" "hlenteich", "Stra\xDF" "e am M\xFC" "hlenteich"},
      {ce::kCodePageCentralEurope, "Cr\xE8me \xC0 la carte", "Creme A la carte"},
      {ce::kCodePageTurkish, "\xDE" "orshavn G\xFC" "lle", "Thorshavn G\xFC" "lle"},
      {ce::kCodePageCyrillic, "", ""},
      // The map's road names are in capitals: a letter spelt out keeps them.
      {ce::kCodePageCyrillic, "FRIEDLANDER STRA\xDF" "E", "FRIEDLANDER STRASSE"},
      {ce::kCodePageGreek, "GRO\xDF" "ER M\xDC" "HLENWEG", "GROSSER MUEHLENWEG"},
      {ce::kCodePageCyrillic, "\xC4RZTEHAUS", "AERZTEHAUS"},
      {ce::kCodePageGreek, "STRA\xDF" "e", "STRAsse"},
      // A road's number and name, which the map joins with a backslash, read with a blank between.
      {ce::kCodePageWesternEurope, "B96\\FRIEDRICH-ENGELS-RING", "B96 FRIEDRICH-ENGELS-RING"},
      {ce::kCodePageCyrillic, "B104\\NEUBRANDENBURGER STRA\xDF" "E", "B104 NEUBRANDENBURGER STRASSE"},
      {ce::kCodePageWesternEurope, "A20\\", "A20 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << c.name);
    ASSERT_TRUE(ce::SetACP(c.codePage));
    EXPECT_EQ(ScreenTextOfMapName(c.name), c.shown);
  }
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
  EXPECT_EQ(ScreenTextOfMapName(static_cast<const char*>(nullptr)), "") << "a missing name";
}

}  // namespace
