// The traffic list's rows: the country flag on rows without a message, the message's bitmap on
// the others, the TMC Pro mark for messages of that service, the item's text and the selection.
#include <gtest/gtest.h>

#include <string>

#include "guidanceui/TrafficListEntry.h"
#include "guidanceui/TrafficListEntryFactory.h"
#include "skin/BitmapReference.h"
#include "skin/ListBox.h"
#include "skin/SkinForm.h"
#include "support/OverviewSkin.h"

namespace {

// The strip's squares: flags at x 0, messages at 16, the TMC Pro mark at 32.
constexpr char kTrafficListEntryFactorySkin[] = R"skin(System { framename : Traffic; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  TrafficFixture
  {
    coordinates : 0,0,480,272;
    TTIList { class : listbox; coordinates : 0,0,480,240; elemminheight : 20; border : 0;
              countryFlagsBitmapReference : "strip.png,0,0,16,16";
              bitmapreference : "strip.png,16,0,16,16";
              TMCProBitmapReference : "strip.png,32,0,16,16,440,2"; }
  }
}
)skin";

TEST(TrafficListEntryFactory, FlagsForCountryRowsTheMessageBitmapAndTheTmcProMark) {
  OverviewSkin skin(kTrafficListEntryFactorySkin);
  std::string error;
  ASSERT_TRUE(skin.Ready(&error)) << error;
  SkinForm form;
  ASSERT_TRUE(skin.Open("TrafficFixture", &form, nullptr));
  auto* list = dynamic_cast<ListBox*>(skin.Find("TTIList"));
  ASSERT_NE(list, nullptr);
  list->SetGenerator(new TrafficListEntryFactory(), true);

  struct Case {
    const char* text;
    bool hasRecord;
    TrafficListEntryRecord record;
    int bitmapX;  // the square the row shows
    bool tmcPro;
  };
  const Case cases[] = {
      {"Germany", false, {}, 0, false},
      {"A20: queue", true, {7, 0}, 16, false},
      {"B96: road works", true, {8, 1}, 16, true},
      {"Without id", true, {0, 1}, 0, true},
  };
  for (const Case& c : cases) {
    list->AddEntry(c.text, -1, nullptr, -1, false, c.hasRecord ? reinterpret_cast<std::intptr_t>(&c.record) : 0);
  }
  list->Refresh();
  ASSERT_EQ(list->GetEntryElements().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.text);
    auto* row = dynamic_cast<TrafficListEntry*>(list->GetEntryElements()[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetText(), c.text);
    EXPECT_STREQ(row->GetName(), ("TTIList" + std::to_string(i)).c_str());
    ASSERT_NE(row->GetIconBitmap(), nullptr);
    EXPECT_EQ(row->GetIconBitmap()->GetSource().x1, c.bitmapX);
    EXPECT_EQ(row->GetTmcProBitmap() != nullptr, c.tmcPro);
    EXPECT_GE(row->GetHeight(), 20);
  }
  // The selected entry's row is in its selected state.
  EXPECT_TRUE(list->GetEntryElements()[0]->IsSelected());
  EXPECT_FALSE(list->GetEntryElements()[1]->IsSelected());
  skin.Close("TrafficFixture");
}

}  // namespace
