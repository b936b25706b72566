// The contacts list on the default skin at 480 x 272, over contacts in the device's store, opened
// by the destination controller as its area 12: the waiting notice until the 400 ms have passed,
// then one row per postal address; the selected address as a destination for the workflow; the
// letter buttons, the name search and the position kept between visits and across a reload with
// fewer contacts. The picture is compared with the reviewed one in destination/tests/data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "destination/controller/DestinationSC.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/lists/ContactDestinationScreen.h"
#include "destination/lists/ContactListModel.h"
#include "destination/stores/ContactsDatabase.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Png.h"
#include "platform/contacts/DeviceContacts.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "routing/DestinationRecord.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/DefaultSkinControllerFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// Nine addresses of eight people, two without an address (Dora, Otto).
const std::vector<ce::Contact> kPeople = {
    {u"Anna Schulz", {{u"Greifstraße 12", u"Neubrandenburg", u"17033", u"", u"Germany"}}},
    {u"Axel Adler", {{u"Markt 1", u"Bonn", u"53111", u"NRW", u"Deutschland"}, {u"Ring 2", u"Köln", u"", u"", u""}}},
    {u"Berta Brandt", {{u"Am Wall 3", u"Berlin", u"10115", u"", u""}}},
    {u"Carl Christ", {{u"Hafen 4", u"Hamburg", u"20095", u"", u"Austria"}}},
    {u"Dora Dahl", {}},
    {u"Emil Ernst", {{u"Domplatz 5", u"Erfurt", u"99084", u"", u""}, {u"Weg 6", u"Jena", u"", u"", u""}}},
    {u"Otto Ohm", {}},
    {u"Zora Zeh", {{u"Zollstraße 7", u"Zwickau", u"08056", u"", u""}, {u"Au 8", u"Zittau", u"", u"", u""}}},
};
// More rows than a page, so that a letter can bring any contact to the top.
std::vector<ce::Contact> People() {
  std::vector<ce::Contact> people = kPeople;
  for (char16_t i = u'1'; i <= u'6'; ++i) people.push_back({std::u16string(u"Zz ") + i, {{u"Weg", u"Zeitz", u"", u"", u""}}});
  return people;
}

class DefaultSkinContactsTest : public DefaultSkinControllerFixture {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();  // its tick starts on the test clock
    DefaultSkinControllerFixture::SetUp();
  }
  void TearDown() override {
    DefaultSkinControllerFixture::TearDown();
    TimerManager::DestroyInstance();
  }
  void AddToContext(DestinationUnitContext& context) override { context.countries = &countries_; }

  // The contacts area, with the waiting time over.
  void OpenContacts() {
    ASSERT_NE(Open(12), nullptr);
    ASSERT_TRUE(ce::RunFor(ContactDestinationScreen::kWaitMs + 100));
    RunQueued();
  }
  ContactListModel& Model() { return controller_->GetContacts(); }
  VirtualDataTextListBox* List() { return dynamic_cast<VirtualDataTextListBox*>(Find("ContactList")); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::string text;
    for (int i = 0; i < List()->GetEntryCount(); ++i) rows.push_back(Model().GetScreen()->GetEntryText(i, text) ? text : "?");
    return rows;
  }
  // The checked letter button's name; "" when none is.
  std::string CheckedLetters() {
    for (const char* name : {"ContactLettersAbc", "ContactLettersDef", "ContactLettersGhi", "ContactLettersKlm",
                             "ContactLettersOpq", "ContactLettersTuv"}) {
      auto* button = dynamic_cast<LetterRadioButton*>(Find(name));
      if (button != nullptr && button->IsChecked()) return name;
    }
    return "";
  }

  // No list, and the notice in its place says why.
  void ExpectTheEmptyListSaysSo() {
    EXPECT_FALSE(List()->IsVisible());
    ASSERT_TRUE(Find("ContactWaiting")->IsVisible());
    EXPECT_STREQ(Find("ContactWaiting")->GetText(), "No contacts with an address.");
  }

  ce::TestClock clock_;
  CountryAliasTable countries_;
};

TEST_F(DefaultSkinContactsTest, WaitsThenListsEveryPostalAddressAndHandsTheChosenOneOn) {
  ASSERT_EQ(ce::AddDeviceContacts(People()), static_cast<int>(People().size()));
  ASSERT_NE(Open(12), nullptr);
  // Waiting: only the notice shows, and the reader is not read yet.
  EXPECT_TRUE(Find("ContactWaiting")->IsVisible());
  for (const char* hidden : {"ContactList", "ContactCount", "ContactNone", "NextButton", "ContactLettersAbc"}) {
    SCOPED_TRACE(hidden);
    EXPECT_FALSE(Find(hidden)->IsVisible());
  }
  EXPECT_EQ(controller_->GetContactsReader()->GetContactCount(), 0);
  ASSERT_TRUE(ce::RunFor(ContactDestinationScreen::kWaitMs + 100));
  RunQueued();
  EXPECT_FALSE(Find("ContactWaiting")->IsVisible());
  for (const char* shown : {"ContactList", "ContactCount", "NextButton", "ContactLettersAbc", "ContactLettersTuv"}) {
    SCOPED_TRACE(shown);
    EXPECT_TRUE(Find(shown)->IsVisible());
  }
  EXPECT_FALSE(Find("ContactNone")->IsVisible());
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Anna Schulz: Greifstra\xdf" "e 12, 17033 Neubrandenburg", "Axel Adler: Markt 1, 53111 Bonn",
                        "Axel Adler: Ring 2, K\xf6ln", "Berta Brandt: Am Wall 3, 10115 Berlin",
                        "Carl Christ: Hafen 4, 20095 Hamburg", "Emil Ernst: Domplatz 5, 99084 Erfurt",
                        "Emil Ernst: Weg 6, Jena", "Zora Zeh: Zollstra\xdf" "e 7, 08056 Zwickau", "Zora Zeh: Au 8, Zittau", "Zz 1: Weg, Zeitz",
                        "Zz 2: Weg, Zeitz", "Zz 3: Weg, Zeitz", "Zz 4: Weg, Zeitz", "Zz 5: Weg, Zeitz", "Zz 6: Weg, Zeitz"}));
  EXPECT_EQ(CheckedLetters(), "ContactLettersAbc");
  const fs::path kept = BesideTestProgram("contacts-screens");
  fs::create_directories(kept);
  ASSERT_TRUE(ce::WriteScreenPng((kept / "contacts-480x272.png").string()));
  EXPECT_EQ(CheckShotAgainstGolden(kept / "contacts-480x272.png", "contacts-480x272.png", ShotTolerance{},
                                   fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data"),
            "");

  // The second address of the second person, as the workflow takes it: a destination without
  // coordinates, the house number apart, the country's number from its name.
  List()->Select(1, false);
  RunQueued();
  EXPECT_EQ(Model().selected, 1);
  controller_->SetChosenListSource(nullptr);
  DestinationRecord record;
  ASSERT_TRUE(Model().FillRecord(record));
  EXPECT_STREQ(record.GetName(), "Axel Adler");
  EXPECT_STREQ(record.GetStreet(), "Markt");
  EXPECT_STREQ(record.GetHouseNumber(), "1");
  EXPECT_STREQ(record.GetZip(), "53111");
  EXPECT_STREQ(record.GetCity(), "Bonn");
  EXPECT_STREQ(record.GetOrder1(), "NRW");
  EXPECT_EQ(record.countryCode, 49);
  EXPECT_EQ(record.geocodeType, DestinationRecord::kNoCoordinates);

  // Closed, the model still reads its selection (opening the store for the read), and the
  // position comes back on the next visit.
  List()->ScrollTo(3);
  List()->Select(4, false);
  RunQueued();
  Close();
  EXPECT_FALSE(controller_->GetContactsReader()->IsOpen());
  ASSERT_TRUE(Model().FillRecord(record));
  EXPECT_STREQ(record.GetName(), "Carl Christ");
  EXPECT_EQ(record.countryCode, 43);
  EXPECT_FALSE(controller_->GetContactsReader()->IsOpen());
  OpenContacts();
  EXPECT_EQ(List()->GetFirstVisible(), 3);
  EXPECT_EQ(List()->GetSelectedIndex(), 4);
}

TEST_F(DefaultSkinContactsTest, LetterButtonsStepThroughTheirLettersAndTheSearchFindsTheName) {
  ASSERT_EQ(ce::AddDeviceContacts(People()), static_cast<int>(People().size()));
  OpenContacts();
  // "ABC" four times: the first contacts with A, B, C, then A again. A letter no name starts
  // with finds the next name after it ("D": Emil, since Dora has no address).
  const struct {
    const char* button;
    int first;
    const char* checked;
  } presses[] = {{"ContactLettersAbc", 0, "ContactLettersAbc"}, {"ContactLettersAbc", 3, "ContactLettersAbc"},
                 {"ContactLettersAbc", 4, "ContactLettersAbc"}, {"ContactLettersAbc", 0, "ContactLettersAbc"},
                 {"ContactLettersDef", 5, "ContactLettersDef"}, {"ContactLettersTuv", 7, "ContactLettersTuv"}};
  for (const auto& p : presses) {
    SCOPED_TRACE(std::string(p.button) + " to " + std::to_string(p.first));
    Tap(p.button);
    EXPECT_EQ(List()->GetFirstVisible(), p.first);
    EXPECT_EQ(CheckedLetters(), p.checked);
  }
  // Scrolling to Emil checks DEF; a press on DEF then goes on to its second letter, E.
  Tap("ContactLettersAbc");
  List()->ScrollTo(5);
  RunQueued();
  EXPECT_EQ(CheckedLetters(), "ContactLettersDef");

  // The name search: typed text scrolls to and selects the first name at or after it.
  SkinElement* search = Find("ContactSearch");
  for (const auto& [typed, position] : std::vector<std::pair<const char*, int>>{{"ber", 3}, {"e", 5}, {"Zo", 7}}) {
    SCOPED_TRACE(typed);
    search->SetText(typed, false);
    Send(search, SkinMessage::kTextChanged);
    RunQueued();
    EXPECT_EQ(List()->GetSelectedIndex(), position);
    EXPECT_EQ(Model().selected, position);
  }
}

TEST_F(DefaultSkinContactsTest, FewerContactsKeepThePositionInsideTheListAndNoneHideNext) {
  ASSERT_EQ(ce::AddDeviceContacts(People()), static_cast<int>(People().size()));
  OpenContacts();
  List()->ScrollTo(9);
  List()->Select(14, false);
  RunQueued();
  Close();
  EXPECT_EQ(Model().firstVisible, 9);
  EXPECT_EQ(Model().selected, 14);
  // Ten addresses fewer: Emil, Zora and the six Zz lose theirs; five remain.
  std::vector<ce::Contact> fewer = {{u"Emil Ernst", {}}, {u"Zora Zeh", {}}};
  for (char16_t i = u'1'; i <= u'6'; ++i) fewer.push_back({std::u16string(u"Zz ") + i, {}});
  ASSERT_EQ(ce::AddDeviceContacts(fewer), 8);
  controller_->GetContactsReader()->Load();
  EXPECT_EQ(Model().firstVisible, 4);
  EXPECT_EQ(Model().selected, 0);
  controller_->GetContactsReader()->Close();
  OpenContacts();
  EXPECT_EQ(List()->GetEntryCount(), 5);
  EXPECT_EQ(List()->GetSelectedIndex(), 0);
  EXPECT_TRUE(Find("NextButton")->IsVisible());
  Close();

  // Every address gone: an empty list without Next, and no selection to take.
  std::vector<ce::Contact> nobody;
  for (const ce::Contact& person : People()) nobody.push_back({person.name, {}});
  ASSERT_EQ(ce::AddDeviceContacts(nobody), static_cast<int>(nobody.size()));
  OpenContacts();
  EXPECT_EQ(List()->GetEntryCount(), 0);
  EXPECT_FALSE(Find("NextButton")->IsVisible());
  DestinationRecord record;
  EXPECT_FALSE(Model().FillRecord(record));
  ExpectTheEmptyListSaysSo();
}

// With no contact to take, the list's place says so, the menu's Next is off and does nothing (it
// searched an empty record: "No destination was found"); leaving the list turns Next on again, and
// contacts added meanwhile show as a list.
TEST_F(DefaultSkinContactsTest, AnEmptyListSaysSoAndItsNextTakesNothing) {
  SkinForm* menu = controller_->CreateMenu(3, rect_);
  ASSERT_NE(menu, nullptr);
  SkinElement* next = SkinManager::Instance()->FindElementInForm("PrevNextMenu", 58);
  ASSERT_NE(next, nullptr);
  controller_->GotoState(6, true, false);
  controller_->SetChosenListSource(&Model());
  OpenContacts();
  ExpectTheEmptyListSaysSo();
  EXPECT_FALSE(next->IsEnabled());
  EXPECT_TRUE(controller_->Next());
  RunQueued();
  EXPECT_EQ(controller_->GetState(), 6);
  EXPECT_EQ(controller_->GetSelectedRequest(), nullptr);
  Close();
  EXPECT_TRUE(next->IsEnabled());

  ASSERT_EQ(ce::AddDeviceContacts(People()), static_cast<int>(People().size()));
  OpenContacts();
  EXPECT_TRUE(List()->IsVisible());
  EXPECT_FALSE(Find("ContactWaiting")->IsVisible());
  EXPECT_TRUE(next->IsEnabled());
  controller_->DestroyMenu(3, menu);
}

TEST_F(DefaultSkinContactsTest, ADeviceWithoutAContactsStoreShowsAnEmptyList) {
  // Left while it waits: its timer goes with it (a registered one would call the freed screen).
  ASSERT_NE(Open(12), nullptr);
  Close();
  EXPECT_TRUE(ce::RunFor(ContactDestinationScreen::kWaitMs * 2));
  OpenContacts();
  EXPECT_FALSE(Model().GetScreen()->OpenedReader());
  EXPECT_EQ(List()->GetEntryCount(), 0);
  EXPECT_FALSE(Find("NextButton")->IsVisible());
  ExpectTheEmptyListSaysSo();
  EXPECT_FALSE(fs::exists(ce::MapDevicePath(ce::contacts::kVolumePath)));
}

// The free input's lower part: the recent destinations, which the contacts' completion list lies
// over. The list shows only while a search has found completions, never on opening: an empty list
// there stood in place of the recent destinations wherever the device held contacts.
TEST_F(DefaultSkinContactsTest, TheFreeInputOpensWithTheRecentDestinationsNotAnEmptyCompletionList) {
  const struct {
    std::vector<ce::Contact> stored;
    bool completions;
  } cases[] = {{{}, false}, {{{u"Dora Dahl", {}}}, false}, {kPeople, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    if (!c.stored.empty()) {
      ASSERT_EQ(ce::AddDeviceContacts(c.stored), static_cast<int>(c.stored.size()));
    }
    ASSERT_NE(Open(11), nullptr);
    auto* root = dynamic_cast<SkinContainer*>(form_->GetRootContainer());
    SkinElement* completions = root != nullptr ? root->FindChildByName("FreeContacts") : nullptr;
    ASSERT_NE(completions, nullptr);
    EXPECT_EQ(completions->IsVisible(), c.completions);
    EXPECT_FALSE(controller_->GetContactsReader()->IsOpen()) << "the completions need only the index";
    Close();
  }
}

}  // namespace
