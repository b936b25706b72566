// The signpost panel and the framed sign text, made by the program's element factory in fixture
// forms over a guidance snapshot that the test writer fills on its own thread: the panel's
// national colours (and its own without the table), the colours and heights it hands its
// children, its sign text; the composed lines of the sign text element and its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidanceui/BitmapLaneInformation.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "guidanceui/IconPanel.h"
#include "guidanceui/RoadIconElement.h"
#include "guidanceui/SignPostContainer.h"
#include "guidanceui/SignPostElement.h"
#include "mapview/GpsStatusObservable.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/RoadIconDefinitions.h"
#include "mapview/RoadIconFile.h"
#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "routing/GuidanceTextItem.h"
#include "skin/BitmapReference.h"
#include "skin/TextFit.h"
#include "support/GuidanceFormFixture.h"
#include "support/IconSheet.h"
#include "support/ScreenPixels.h"

namespace {

std::string SignPostRgb(const Colour& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Label texts: one narrower than the initial label column, one wider.
constexpr char kStrings[] = R"(100 : "0,0,320,40"; 101 : "0,200,320,40"; 102 : "0,40,320,160"; 103 : "0,120,320,120"; 200 : "."; 201 : "Richtungsangabe";)";

constexpr char kSignForms[] = R"(Fonts { 0 : "Tahoma,12"; }
Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  SignPost
  {
    class : SignPostContainer; coordinates : 0,40,200,80;
    border : 3; borderrounds : 8; bordercolor : 255,0,255; bgcolor : 0,255,255; textcolor : 255,0,0;
    IconPanel { class : IconPanel; id : 1; coordinates : 4,4,40,40; }
    LaneInformation { class : BitmapLaneInformation; id : 2; coordinates : 50,50,100,20; NumberOfLegs : 16; }
    SignPostText { class : skintext; id : 3; coordinates : 50,4,140,20; minheight : 20; maxheight : 40; }
  }
  Misnamed
  {
    class : SignPostContainer; coordinates : 0,40,200,80; border : 0; borderrounds : 8; bgcolor : 0,255,255;
    Icon { class : IconPanel; id : 1; coordinates : 4,4,40,40; }
    Lanes { class : BitmapLaneInformation; id : 2; coordinates : 50,50,100,20; NumberOfLegs : 16; }
  }
  Signs
  {
    coordinates : 0,40,320,160; bgcolor : 255,255,255; bgmode : opaque;
    Composed { class : SignPostElement; id : 1; coordinates : 0,0,300,60; minheight : 1; prefixdirectionremark : " > "; prefixstreetname : " - "; }
    Rows { class : SignPostElement; id : 2; coordinates : 0,70,200,80; minheight : 1; layoutversion : 1; label1 : 200; label2 : 201; }
    FrameOnly { class : SignPostElement; id : 3; coordinates : 205,70,110,80; layoutversion : 3; label1 : 200; }
    RoadIcon { class : RoadIconElement; id : 4; coordinates : 10,10,50,24; minwidth : 1; minheight : 1; }
  }
}
)";

GuidanceNameItem Number(const char* text, std::uint8_t roadClass) {
  GuidanceNameItem number;
  number.text = text;
  number.value = roadClass;
  number.flag = 1;
  return number;
}

// On a route in Germany towards a road numbered A7 (a motorway) or B96 (class 3).
SnapshotValues OnRoute(const char* number, std::uint8_t roadClass, const char* nextName, const char* direction) {
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.countryCode = 49;
  values.nextStreetName = "Hauptstrasse";
  values.nextDirectionText = direction;
  values.displayNamesNext = {GuidanceTextItem(nextName, 0)};
  if (*number != '\0') values.typedNamesNext = {Number(number, roadClass)};
  return values;
}

class SignPostTest : public GuidanceFormFixture {
 protected:
  SkinHost& MakeSignHost(const std::string& forms = kSignForms) {
    WriteSkin(kStrings, forms);
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_ = std::make_unique<SkinHost>(&settings_);
    sources_.Register(host_->GetAppElementFactory());
    host_->GetAppElementFactory().SetRoadIconSet(static_cast<RoadIconSet*>(&roadIcons_));
    host_->GetAppElementFactory().SetIconRegistry(static_cast<IconRegistry*>(&icons_));
    AddGuidanceElementMakers(host_->GetAppElementFactory(), sources_);
    host_->GetAppElementFactory().SetNavigationSource(&engine_);
    EXPECT_TRUE(host_->Init());
    return *host_;
  }

  // A host over the default skin, drawn into the device's skin folder, with the road icon file it
  // carries loaded into the registry as the program loads it.
  SkinHost& MakeDefaultSkinHost() {
    // The skin goes into the program's folder, found there as the program finds it: through the
    // resolution folders and the language folder, with no skin folder of its own.
    const std::u16string module = ce::GetModulePath();
    const std::u16string program = module.substr(0, module.rfind(u'\\') + 1);
    EXPECT_TRUE(CopyDefaultSkin(ce::MapDevicePath(program)));
    settings_.texts[{u"SkinResources", u"Path"}] = u"";
    GetSkinManager()->SetSkinTexts(std::string(program.begin(), program.end()).c_str(), "res\\gb\\");
    ResetSkinFileSearch();
    host_ = std::make_unique<SkinHost>(&settings_);
    sources_.Register(host_->GetAppElementFactory());
    AddGuidanceElementMakers(host_->GetAppElementFactory(), sources_);
    host_->GetAppElementFactory().SetNavigationSource(&engine_);
    EXPECT_TRUE(host_->Init());
    skinRoadIcons_ = std::make_unique<RoadIconFile>(&icons_, GetSkinManager());
    EXPECT_TRUE(skinRoadIcons_->Load());
    host_->GetAppElementFactory().SetRoadIconSet(static_cast<RoadIconSet*>(skinRoadIcons_->GetRoadIconSet()));
    host_->GetAppElementFactory().SetIconRegistry(static_cast<IconRegistry*>(&icons_));
    return *host_;
  }

  SignPostContainer* OpenContainer(const char* form) {
    SkinHost& host = MakeSignHost();
    EXPECT_TRUE(host.OpenForm(form, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    auto* container = dynamic_cast<SignPostContainer*>(host.FindElement(form, 1) != nullptr
                                                            ? host.FindElement(form, 1)->GetParent()
                                                            : nullptr);
    EXPECT_NE(container, nullptr);
    return container;
  }

  // Writes the values, then shows the lanes, and lets the container paint.
  void ShowSign(SignPostContainer& container, const SnapshotValues& values, int laneItems) {
    writer_.Write(values);
    GpsStatusObservable& status = sources_.GetGpsStatusModel().GetObservable();
    {
      LockGuard guard(status.GetLock());
      std::vector<LaneItem> lanes;
      for (int i = 0; i < laneItems; ++i) lanes.push_back({static_cast<std::uint8_t>(i), 8, 0});
      if (lanes.empty()) {
        status.ClearLanes();
      } else {
        status.SetLanes(lanes);
      }
      status.SetChanged(true);
    }
    status.NotifyObservers();
    container.Invalidate();
    ce::RunUntilIdle();
  }

  void TearDown() override {
    // The host goes before the icons its elements point at, and exits first, as the fixture's
    // own tear-down does, so that the forms it made at its start are released. The default
    // skin's shields are images of the skin: its forms close and its shields go before the skin.
    if (host_ && skinRoadIcons_) {
      for (const char* form : {"SignPost", "SignPostFixture"}) host_->CloseForm(form, 0);
      ce::RunUntilIdle();
      skinRoadIcons_.reset();
      icons_.Clear();
    }
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_.reset();
    skinRoadIcons_.reset();
    icons_.Clear();
    GuidanceFormFixture::TearDown();
  }

  // An icon whose bitmap part is width x height.
  std::int32_t AddIcon(int width, int height) {
    auto reference = std::make_unique<BitmapReference>();
    reference->SetSource(SkinRect{0, width - 1, 0, height - 1});
    return icons_.Register(std::make_unique<NamedSkinBitmap>(std::move(reference)));
  }
  // A definition with a variant per (characters, icon id).
  void AddDefinition(int key, const std::vector<std::pair<int, std::int32_t>>& variants) {
    auto definition = std::make_unique<RoadIconDefImpl>(key);
    for (const auto& [characters, icon] : variants) {
      RoadIconVariant variant;
      variant.characters = static_cast<std::uint8_t>(characters);
      variant.imageId = icon;
      definition->AddVariant(variant);
    }
    definition->SetTextColour(Colour{});
    roadIcons_.Add(key, std::move(definition));
  }
  // Puts the number on the sign and lets the element paint.
  void SignNumber(const char* number, std::int32_t country, std::uint8_t roadClass, SkinElement& element) {
    SignpostObservable& signposts = sources_.GetSignpostDataSource().GetObservable();
    {
      LockGuard guard(signposts.GetLock());
      SignpostRecord& sign = signposts.GetSignRecord();
      sign.SetText(SignpostRecord::kDisplayNumber, number);
      sign.SetCountry(country);
      sign.SetClass(roadClass);
      signposts.SetChanged(true);
    }
    signposts.NotifyObservers();
    element.Invalidate();
    ce::RunUntilIdle();
  }

  // The writer thread changes the signs while this thread paints the element over and over;
  // the element ends showing the last sign.
  void WriteWhilePainting(SkinElement& element) {
    constexpr int kUpdates = 40;
    for (int i = 0; i < kUpdates; ++i) {
      writer_.Post(i % 2 == 0 ? OnRoute("A7", 1, "Autobahn", "Hamburg") : OnRoute("B96", 3, "B96 Berliner Strasse", ""));
      element.Invalidate();
      ce::RunUntilIdle();
    }
    writer_.WaitIdle();
    ce::RunUntilIdle();
  }

  RoadIconSetImpl roadIcons_;
  IconRegistryImpl icons_;
  std::unique_ptr<RoadIconFile> skinRoadIcons_;

  SignPostElement* OpenElement(int id) {
    SkinHost& host = MakeSignHost();
    EXPECT_TRUE(host.OpenForm("Signs", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    auto* element = dynamic_cast<SignPostElement*>(host.FindElement("Signs", id));
    EXPECT_NE(element, nullptr);
    return element;
  }
};

TEST_F(SignPostTest, ThePanelTakesTheNationalColoursOrItsOwn) {
  SignPostContainer* container = OpenContainer("SignPost");
  ASSERT_NE(container, nullptr);
  const int x = container->GetScreenX();
  const int y = container->GetScreenY();
  struct Case {
    const char* name;
    SnapshotValues values;
    bool table;
    ce::COLORREF inside, border;  // the border sampled one pixel inside its inset
    int borderY;
  };
  SnapshotValues unknownCountry = OnRoute("B96", 3, "B96", "");
  unknownCountry.countryCode = 999;
  const Case cases[] = {
      {"German B road: yellow, black border", OnRoute("B96", 3, "B96", ""), true, Shown(255, 238, 0), Shown(0, 0, 0), 1},
      {"pair the table lacks: white, black border of 1", unknownCountry, true, Shown(255, 255, 255), Shown(0, 0, 0), 1},
      {"no table: its own colours", OnRoute("B96", 3, "B96", ""), false, Shown(0, 255, 255), Shown(255, 0, 255), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container->SetStyleTable(c.table ? &sources_.GetStyleTable() : nullptr);
    ShowSign(*container, c.values, 0);
    EXPECT_EQ(PixelAt(x + 100, y + 70), c.inside);
    EXPECT_EQ(PixelAt(x + 100, y + c.borderY), c.border);
  }
}

TEST_F(SignPostTest, ABorderOfZeroFillsThePlainRectangle) {
  SignPostContainer* container = OpenContainer("Misnamed");
  ASSERT_NE(container, nullptr);
  container->SetStyleTable(nullptr);
  ShowSign(*container, OnRoute("B96", 3, "B96", ""), 0);
  // Rounded corners would leave the corner pixel to the form below.
  EXPECT_EQ(PixelAt(container->GetScreenX(), container->GetScreenY()), Shown(0, 255, 255));
}

TEST_F(SignPostTest, TheChildrenTakeTheSignsColoursAndOnlyByName) {
  SignPostContainer* container = OpenContainer("SignPost");
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->GetIconPanel(), nullptr);
  ASSERT_NE(container->GetLanePanel(), nullptr);
  ShowSign(*container, OnRoute("A7", 1, "A7", "Hamburg"), 0);
  // A German motorway sign: white text on blue.
  const SignpostStyle& motorway = sources_.GetStyleTable().Lookup(4900, 4901);
  ASSERT_EQ(SignPostRgb(motorway.text), "255,255,255");
  const GpsStatusObserver& icon = *container->GetIconPanel();
  const GpsStatusObserver& lanes = *container->GetLanePanel();
  EXPECT_EQ(SignPostRgb(icon.colours[0]), "255,255,255");
  EXPECT_EQ(SignPostRgb(icon.colours[1]), "255,255,255");
  EXPECT_EQ(SignPostRgb(lanes.colours[0]), "255,255,255");
  EXPECT_EQ(SignPostRgb(lanes.colours[2]), SignPostRgb(motorway.background));
  SkinElement* text = container->FindChildByName("SignPostText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SignPostRgb(text->GetTextColour()), "255,255,255");

  SignPostContainer* misnamed = OpenContainer("Misnamed");
  ASSERT_NE(misnamed, nullptr);
  EXPECT_EQ(misnamed->GetIconPanel(), nullptr);
  EXPECT_EQ(misnamed->GetLanePanel(), nullptr);
}

TEST_F(SignPostTest, TheSignTextShowsTheSignAndGivesWayToTheLanes) {
  SignPostContainer* container = OpenContainer("SignPost");
  ASSERT_NE(container, nullptr);
  SkinElement* text = container->FindChildByName("SignPostText");
  ASSERT_NE(text, nullptr);
  SnapshotValues offRoute;
  offRoute.countryCode = 49;
  offRoute.displayNames = {GuidanceTextItem("B96 Berliner Strasse", 0)};
  offRoute.typedNames = {Number("B96", 3)};
  const struct {
    const char* name;
    SnapshotValues values;
    int lanes;
    const char* text;
    int height;
  } cases[] = {
      {"off the route: the road's name without its number", offRoute, 0, "Berliner Strasse", 40},
      {"on the route: the direction", OnRoute("A7", 1, "A7 Nord", "Hamburg"), 1, "Hamburg", 40},
      {"no direction: the next road's name", OnRoute("", 0, "Elbchaussee", ""), 2, "Elbchaussee", 20},
      {"many lanes", OnRoute("A7", 1, "A7", "Kassel"), 5, "Kassel", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowSign(*container, c.values, c.lanes);
    EXPECT_STREQ(text->GetText(), c.text);
    EXPECT_EQ(text->GetHeight(), c.height);
  }
}

TEST_F(SignPostTest, TheSignTextElementComposesItsLine) {
  SignPostElement* element = OpenElement(1);
  ASSERT_NE(element, nullptr);
  SnapshotValues arrived = OnRoute("A7", 1, "A7", "Hamburg");
  arrived.destinationReached = 1;
  SnapshotValues offRoute;
  offRoute.displayNames = {GuidanceTextItem("Elbchaussee", 0)};
  const struct {
    const char* name;
    SnapshotValues values;
    SignPostElement::Texts texts;
  } cases[] = {
      {"number, prefix and direction", OnRoute("A7", 1, "Autobahn", "Hamburg"), {"A7 > Hamburg", "Autobahn", "Hamburg"}},
      {"a name that begins with the number", OnRoute("A7", 1, "A7 Nord", ""), {"A7 Nord", "A7 Nord", ""}},
      {"number, prefix and name", OnRoute("B96", 3, "Berliner Strasse", ""),
       {"B96 - Berliner Strasse", "Berliner Strasse", ""}},
      {"a name the same as the street is none", OnRoute("", 0, "Hauptstrasse", ""), {"", "", ""}},
      {"off the route: the road's name", offRoute, {"Elbchaussee", "Elbchaussee", ""}},
      {"arrived: nothing", arrived, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writer_.Write(c.values);
    ce::RunUntilIdle();
    EXPECT_EQ(element->GetShownTexts(), c.texts);
  }
  // Nothing shown: four margins high (the skin lets it shrink below its first height).
  EXPECT_EQ(element->GetHeight(), 8);
  writer_.Write(OnRoute("A7", 1, "Autobahn", "Hamburg"));
  ce::RunUntilIdle();
  EXPECT_GT(element->GetHeight(), 8);
}

// The names come from the map, in its code page (1252). Under the Cyrillic page the sign spells
// the letters that page lacks, where the map's bytes would show Cyrillic letters.
TEST_F(SignPostTest, TheMapsNamesKeepTheirLettersUnderTheCyrillicCodePage) {
  SignPostElement* element = OpenElement(1);
  ASSERT_NE(element, nullptr);
  struct CyrillicPage {
    CyrillicPage() { ce::SetACP(ce::kCodePageCyrillic); }
    ~CyrillicPage() { ce::SetACP(ce::kCodePageWesternEurope); }
  } cyrillic;
  const struct {
    SnapshotValues values;
    SignPostElement::Texts texts;
  } cases[] = {
      {OnRoute("B96", 3, "Neubrandenburger Stra\xDF" "e", ""),
       {"B96 - Neubrandenburger Strasse", "Neubrandenburger Strasse", ""}},
      {OnRoute("A7", 1, "Autobahn", "M\xFCnchen"), {"A7 > Muenchen", "Autobahn", "Muenchen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.main);
    writer_.Write(c.values);
    ce::RunUntilIdle();
    EXPECT_EQ(element->GetShownTexts(), c.texts);
  }
}

TEST_F(SignPostTest, LongTextsAreCut) {
  SignPostElement* element = OpenElement(1);
  ASSERT_NE(element, nullptr);
  const std::string longName(300, 'x');
  writer_.Write(OnRoute("A7", 1, "Autobahn", longName.c_str()));
  ce::RunUntilIdle();
  // The snapshot keeps 96 characters of the direction; the composed line with number and prefix
  // stays within 127.
  EXPECT_LE(element->GetShownTexts().main.size(), SignPostElement::kMaxTextLength);
  EXPECT_EQ(element->GetShownTexts().main.rfind("A7 > ", 0), 0u);
}

// The pixels of the element that are not the form's white.
int InkedPixels(const SkinElement& element) {
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  const int width = ce::screen::Read().width;
  int inked = 0;
  for (int y = element.GetScreenY(); y < element.GetScreenY() + element.GetHeight(); ++y) {
    for (int x = element.GetScreenX(); x < element.GetScreenX() + element.GetWidth(); ++x) {
      if (screen.at(static_cast<std::size_t>(y * width + x)) != Shown(255, 255, 255)) ++inked;
    }
  }
  return inked;
}

TEST_F(SignPostTest, TheLabelledRowsAndTheFrameOnlyLayout) {
  SkinHost& host = MakeSignHost();
  ASSERT_TRUE(host.OpenForm("Signs", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* rows = dynamic_cast<SignPostElement*>(host.FindElement("Signs", 2));
  auto* frameOnly = dynamic_cast<SignPostElement*>(host.FindElement("Signs", 3));
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(frameOnly, nullptr);
  // A label no wider than the column leaves it at 10; a wider one widens it.
  EXPECT_EQ(frameOnly->GetLabelWidth(), 10);
  EXPECT_GT(rows->GetLabelWidth(), 10);

  SnapshotValues arrived = OnRoute("A7", 1, "Autobahn", "Hamburg");
  arrived.destinationReached = 1;
  writer_.Write(arrived);
  ce::RunUntilIdle();
  const int emptyRows = InkedPixels(*rows);
  const int emptyFrame = InkedPixels(*frameOnly);
  EXPECT_GT(emptyFrame, 0) << "the frame";

  writer_.Write(OnRoute("A7", 1, "Autobahn", "Hamburg"));
  ce::RunUntilIdle();
  // Layout 1: the street line and the labelled rows of name and direction, taller than empty.
  EXPECT_EQ(rows->GetShownTexts(), (SignPostElement::Texts{"Hauptstrasse", "Autobahn", "Hamburg"}));
  EXPECT_GT(rows->GetHeight(), 8);
  EXPECT_GT(InkedPixels(*rows), emptyRows);
  // Any other layout draws the frame and nothing else.
  EXPECT_EQ(InkedPixels(*frameOnly), emptyFrame);
}

TEST_F(SignPostTest, TheRoadNumberTakesTheShieldForItsLength) {
  const std::int32_t two = AddIcon(20, 14);
  const std::int32_t four = AddIcon(30, 16);
  AddDefinition(4903, {{2, two}, {4, four}});
  AddDefinition(4901, {{4, 9999}});  // an icon the registry lacks
  SkinHost& host = MakeSignHost();
  ASSERT_TRUE(host.OpenForm("Signs", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* element = dynamic_cast<RoadIconElement*>(host.FindElement("Signs", 4));
  ASSERT_NE(element, nullptr);
  const struct {
    const char* name;
    const char* number;
    std::int32_t country;
    std::uint8_t roadClass;
    bool drawn;
    int width, height;
  } cases[] = {
      {"three characters take the four-character shield", "B96", 49, 3, true, 30, 16},
      {"two characters", "B1", 49, 3, true, 20, 14},
      {"longer than every variant", "B1234", 49, 3, false, 20, 14},
      {"no display number", nullptr, 49, 3, false, 20, 14},
      {"a variant without icon", "A7", 49, 1, false, 20, 14},
      {"no definition", "B96", 43, 3, false, 20, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignNumber(c.number, c.country, c.roadClass, *element);
    EXPECT_EQ(element->GetBackgroundBitmap() != nullptr, c.drawn);
    EXPECT_STREQ(element->GetText(), c.drawn ? c.number : "");
    EXPECT_EQ(element->GetWidth(), c.width);
    EXPECT_EQ(element->GetHeight(), c.height);
  }
}

TEST_F(SignPostTest, ThePanelPaintsWhileTheWriterThreadChangesTheSign) {
  SignPostContainer* container = OpenContainer("SignPost");
  ASSERT_NE(container, nullptr);
  WriteWhilePainting(*container);
  EXPECT_STREQ(container->FindChildByName("SignPostText")->GetText(), "Berliner Strasse");
}

TEST_F(SignPostTest, TheSignTextAndRoadNumberPaintWhileTheWriterThreadComposes) {
  AddDefinition(4903, {{4, AddIcon(30, 16)}});
  SkinHost& host = MakeSignHost();
  ASSERT_TRUE(host.OpenForm("Signs", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* element = dynamic_cast<SignPostElement*>(host.FindElement("Signs", 1));
  ASSERT_NE(element, nullptr);
  WriteWhilePainting(*host.FindElement("Signs", 4));
  WriteWhilePainting(*element);
  EXPECT_EQ(element->GetShownTexts().main, "B96 Berliner Strasse");
}

// Reviewed signs of the default skin: a German B road with lanes (yellow, black text and icon,
// "B 96" on its yellow shield), a German motorway (blue) and an Austrian road (white with a blue
// border of 2). Each row is the whole screen: the signpost panel above, the road number and the
// sign text of the fixture form below it.
TEST_F(SignPostTest, ReviewedSignsOfTheDefaultSkin) {
  SkinHost& host = MakeDefaultSkinHost();
  const AreaRect signArea{0, 240, 0, 80};
  const AreaRect fixtureArea{0, 320, 80, 240};
  ASSERT_TRUE(host.OpenForm("SignPost", nullptr, &signArea, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(host.OpenForm("SignPostFixture", nullptr, &fixtureArea, nullptr, nullptr, nullptr, 0));
  auto* container = dynamic_cast<SignPostContainer*>(host.FindElement("SignPost", 1)->GetParent());
  ASSERT_NE(container, nullptr);
  SkinElement* shield = host.FindElement("SignPostFixture", 1);
  ASSERT_NE(shield, nullptr);
  // The numbers as compiled maps give them: motorways of class 2, with the text their shields show.
  SnapshotValues bRoad = OnRoute("B96", 3, "B96", "Neubrandenburg");
  bRoad.typedNamesNext.front().secondText = "B 96";
  SnapshotValues motorway = OnRoute("A7", 2, "A7", "Hamburg");
  motorway.typedNamesNext.front().secondText = "A 7";
  SnapshotValues austria = OnRoute("", 0, "Wiener Strasse", "Linz");
  austria.countryCode = 43;
  for (SnapshotValues* values : {&bRoad, &motorway, &austria}) {
    values->manoeuvreArms = 0x1111;
    values->manoeuvreFamily = 1;
    values->manoeuvreExit = 12;
  }
  const std::pair<const SnapshotValues*, int> signs[] = {{&bRoad, 4}, {&motorway, 0}, {&austria, 0}};
  // The screen above the main menu's bar.
  IconSheet sheet(320, 192, 1);
  for (const auto& [values, lanes] : signs) {
    ShowSign(*container, *values, lanes);
    shield->Invalidate();
    ce::RunUntilIdle();
    sheet.AddScreenTile(0, 0);
  }
  EXPECT_EQ(sheet.Differences("signposts.png"), 0);
}

// The default skin's sign on the screen shows the map's names as the road boxes beside it do: in
// the screen's code page ("STRASSE" under the Cyrillic and Greek pages, never that page's letter
// at the sharp s's place) and whole, a long name broken at its hyphens.
TEST_F(SignPostTest, TheDefaultSkinsSignShowsTheMapsNamesWholeInEveryCodePage) {
  SkinHost& host = MakeDefaultSkinHost();
  ASSERT_TRUE(host.OpenForm("SignPost", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* container = dynamic_cast<SignPostContainer*>(host.FindElement("SignPost", 1)->GetParent());
  ASSERT_NE(container, nullptr);
  SkinElement* text = container->FindChildByName("SignPostText");
  ASSERT_NE(text, nullptr);
  struct PageForTest {
    explicit PageForTest(unsigned page) { ce::SetACP(page); }
    ~PageForTest() { ce::SetACP(ce::kCodePageWesternEurope); }
  };
  const struct {
    unsigned codePage;
    const char* name;  // the next road as the map names it
    const char* shown;
  } cases[] = {
      {ce::kCodePageWesternEurope, "WOLDEGKER STRA\xDF" "E", "WOLDEGKER STRA\xDF" "E"},
      {ce::kCodePageCyrillic, "WOLDEGKER STRA\xDF" "E", "WOLDEGKER STRASSE"},
      {ce::kCodePageGreek, "WOLDEGKER STRA\xDF" "E", "WOLDEGKER STRASSE"},
      {ce::kCodePageGreek, "GRO\xDF" "ER M\xDC" "HLENWEG", "GROSSER MUEHLENWEG"},
      {ce::kCodePageWesternEurope, "SALVADOR-ALLENDE-STRA\xDF" "E", "SALVADOR-ALLENDE-STRA\xDF" "E"},
      {ce::kCodePageCyrillic, "SALVADOR-ALLENDE-STRA\xDF" "E", "SALVADOR-ALLENDE-STRASSE"},
      {ce::kCodePageGreek, "SALVADOR-ALLENDE-STRA\xDF" "E", "SALVADOR-ALLENDE-STRASSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << c.shown);
    const PageForTest page(c.codePage);
    ShowSign(*container, OnRoute("", 0, c.name, ""), 0);
    EXPECT_STREQ(text->GetText(), c.shown);
    EXPECT_EQ(TextFitProblems(*container), std::vector<std::string>{});
  }
}

// The map's signpost panel names the next road as the turn-by-turn screen does: a long name breaks
// at its hyphens and stands whole in its box.
TEST_F(SignPostTest, TheMapsSignpostPanelShowsALongNextRoadWhole) {
  SkinHost& host = MakeDefaultSkinHost();
  ASSERT_TRUE(host.OpenForm("MapSignPostSubForm", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  SkinElement* road = host.FindElement("MapSignPostSubForm", 50);
  ASSERT_NE(road, nullptr);
  for (const char* name : {"SALVADOR-ALLENDE-STRASSE", "FRIEDRICH-ENGELS-RING", "WOLDEGKER STRASSE"}) {
    SCOPED_TRACE(name);
    road->SetText(name, false);
    EXPECT_EQ(TextFitProblems(*road->GetParent()), std::vector<std::string>{});
  }
}

// The project's shields: a German Bundesstrasse (country 49, class 3) takes definition 4903 of
// the skin's road icon file, its bitmap for the number's length and its black text.
TEST_F(SignPostTest, TheDefaultSkinsShieldServesGermanBRoads) {
  SkinHost& host = MakeDefaultSkinHost();
  ASSERT_TRUE(host.OpenForm("SignPostFixture", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* element = dynamic_cast<RoadIconElement*>(host.FindElement("SignPostFixture", 1));
  ASSERT_NE(element, nullptr);
  const RoadIconDef* definition = skinRoadIcons_->GetRoadIconSet()->FindDefinition(4903);
  ASSERT_NE(definition, nullptr);
  SignNumber("B 96", 49, 3, *element);
  const RoadIconVariant* variant = definition->FindVariant(4);
  ASSERT_NE(variant, nullptr);
  const auto* icon = dynamic_cast<const NamedSkinBitmap*>(icons_.FindIcon(variant->imageId));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(element->GetBackgroundBitmap(), nullptr);
  EXPECT_EQ(element->GetBackgroundBitmap()->GetSource(), icon->GetBitmap()->GetSource());
  EXPECT_STREQ(element->GetText(), "B 96");
  EXPECT_EQ(SignPostRgb(element->GetTextColour()), SignPostRgb(definition->GetTextColour()));
  EXPECT_EQ(SignPostRgb(definition->GetTextColour()), "0,0,0");
}

TEST_F(SignPostTest, WithoutANavigationSourceTheElementShowsNothing) {
  WriteSkin(kStrings, kSignForms);
  host_ = std::make_unique<SkinHost>(&settings_);
  AddGuidanceElementMakers(host_->GetAppElementFactory(), sources_);
  ASSERT_TRUE(host_->Init());
  ASSERT_TRUE(host_->OpenForm("Signs", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* element = dynamic_cast<SignPostElement*>(host_->FindElement("Signs", 1));
  ASSERT_NE(element, nullptr);
  writer_.Write(OnRoute("A7", 1, "Autobahn", "Hamburg"));
  ce::RunUntilIdle();
  EXPECT_EQ(element->GetShownTexts(), SignPostElement::Texts{});
}

}  // namespace
