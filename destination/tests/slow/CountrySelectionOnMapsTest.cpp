// The country screen over the two compiled extracts loaded together, with a route request on a real
// route point resolver, on a fixture skin with the default skin's country texts: the countries
// of both maps' country tables that have a text, in their folded-name order, the stored one
// selected; the country chosen there is the one the free input form then shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/FreeCountryController.h"
#include "destination/freeinput/FreeTargetController.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "support/KeyboardFixture.h"
#include "support/MapServerFixture.h"
#include "support/ResolverRouteJob.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

constexpr char16_t kCountryOnMapsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";
// The default skin's country texts.
constexpr char kCountryOnMapsTexts[] =
    R"(5041 : "Switzerland"; 5043 : "Austria"; 5049 : "01#Deutschland"; 5075 : "02#Liechtenstein"; )";
// Each dropdown names a list in a popup form of its own, so both forms must be there for either
// box to fill. The first pair serves the country screen, the second the free input.
constexpr char kCountryOnMapsForms[] = R"(
  DestinationStartScreen
  {
    Countries { class : dropdown; id : 68; coordinates : 10,10,200,24; listbox : CountriesList;
                listboxform : CountriesPopup; }
  }
  CountriesPopup
  {
    coordinates : 0,0,200,100;
    CountriesList { class : listbox; coordinates : 0,0,200,100; elemminheight : 20; }
  }
  FreeTargetArea
  {
    FreeCountries { class : dropdown; id : 68; coordinates : 10,10,200,24; listbox : FreeCountriesList;
                    listboxform : FreeCountriesPopup; }
  }
  FreeCountriesPopup
  {
    coordinates : 0,0,200,100;
    FreeCountriesList { class : listbox; coordinates : 0,0,200,100; elemminheight : 20; }
  }
)";

// Adds nothing to the keyboard fixture and only gives the test its own name.
class CountrySelectionOnMapsTest : public KeyboardFixture {};

TEST_F(CountrySelectionOnMapsTest, TheCountriesOfBothMapsAndTheChosenOneGoesOn) {
  const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
  const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
  // Without its compiled bytes an extract brings no country table, so the test is skipped with the
  // compiler's message.
  if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
  std::string forms = kFixtureForms;
  // The last closing brace ends the fixture's outer block; inserted just before it, the new forms
  // become part of that block.
  forms.insert(forms.rfind('}'), kCountryOnMapsForms);
  StartHostAlone(kCountryOnMapsTexts, forms);
  ASSERT_FALSE(HasFatalFailure());
  // The folder is created first because the store writes its settings there.
  FileSystem().CreatePath(String(kCountryOnMapsFolder));
  SettingsStore store(String(u"Velomar"), String(kCountryOnMapsFolder), nullptr);
  // The stored country is a name, not a number. It is written before the screen opens and is what
  // selects row 0 there.
  ASSERT_TRUE(store.WriteString(String(u"DestinationSubsystem"), String(u"FreeCountry"), String(u"Deutschland")));

  ServerHarness both({a.bytes, b.bytes});
  // The job works on the harness and is declared after it, so it is destroyed first.
  ResolverRouteJob job(both);

  CountryAliasTable countries;
  FreeCountryController country;
  // The controller gets its host, engine, alias table and store before Bind, and the form is
  // created only after that.
  country.SetSkinHost(host_.get());
  country.SetEngine(&job.engine);
  country.SetCountryAliasTable(&countries);
  country.SetSettingsStore(&store);
  country.Bind();
  AreaRect rect;
  host_->GetMainAreaRect(rect);
  ASSERT_NE(country.CreateForm(28, rect), nullptr);
  RunQueued();
  auto* box = static_cast<DropDown*>(Find("Countries"));
  std::vector<std::string> listed;
  for (int i = 0; i < box->GetList()->GetEntryCount(); ++i) listed.push_back(box->GetList()->GetEntry(i)->text.value_or(""));
  // Switzerland and Austria have texts too but are in neither map's country table, so they must
  // not be listed.
  EXPECT_EQ(listed, (std::vector<std::string>{"01#Deutschland", "02#Liechtenstein"}));
  EXPECT_EQ(box->GetList()->GetSelected(), 0);

  // Liechtenstein chosen: the free input starts with it.
  box->GetList()->Select(1, true);
  // The selection alone is not checked; the country counts as confirmed once the form is destroyed
  // and the queue has run. The number is the one the form was created with.
  country.DestroyForm(28, nullptr);
  RunQueued();
  ASSERT_TRUE(country.countryConfirmed);
  ProvinceAliasTable provinces;
  FreeTargetController free;
  free.SetSkinHost(host_.get());
  free.SetEngine(&job.engine);
  free.SetCountryAliasTable(&countries);
  free.SetProvinceAliasTable(&provinces);
  free.SetSettingsStore(&store);
  free.Bind();
  // The chosen name is handed over by the caller, and before CreateForm, which selects the row
  // from it: Liechtenstein, row 1.
  free.countryName = country.freeCountry;
  ASSERT_NE(free.CreateForm(11, rect), nullptr);
  RunQueued();
  auto* freeBox = static_cast<DropDown*>(Find("FreeCountries"));
  EXPECT_EQ(freeBox->GetList()->GetEntryCount(), 2);
  EXPECT_EQ(freeBox->GetList()->GetSelected(), 1);
  free.DestroyForm(11, nullptr);
  RunQueued();
}

}  // namespace
