/*
 * Keeps one country name across a settings store, a skin form and the input that follows. Bind
 * settles the starting name and the list of numbers, CreateForm opens a screen that fills its
 * drop-down from both, and the screen's OnStore writes the choice back into the controller's
 * public members. The controller owns the screen, and the screen refers back to it, so Bind comes
 * before CreateForm.
 */
#include "destination/freeinput/FreeCountryController.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/screen/ISkinHost.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/CountryRegionBoxes.h"
#include "destination/freeinput/AvailableCountries.h"
#include "foundation/AppServices.h"
#include "foundation/LetterFolding.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "skin/DropDown.h"
#include "skin/SkinContainer.h"

namespace {

constexpr char16_t kSection[] = u"DestinationSubsystem";
// The number of the country the device is sold for, as text.
constexpr int kHomeCountryText = 995;

}  // namespace

// ---- Screen ----

void CountrySelectionScreen::OnLoad() {
  SkinForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  SkinElement* element = root != nullptr ? root->FindChildById(kCountryDropDown) : nullptr;
  // The kind is checked before the cast. An element of another kind counts as missing, and then
  // OnStore withdraws the confirmation.
  dropDown_ = element != nullptr && element->GetKind() == DropDown::kKind ? static_cast<DropDown*>(element) : nullptr;
  if (dropDown_ == nullptr || countries_ == nullptr) return;
  FillCountryBox(dropDown_, controller_.GetCountryNumbers(), countries_->FindCountry(controller_.freeCountry),
                 *countries_, [this](int number) { return controller_.SkinText(number); }, CompareFoldedNames);
}

void CountrySelectionScreen::OnStore() {
  if (dropDown_ == nullptr) {
    controller_.countryConfirmed = false;
    return;
  }
  const std::optional<std::string> name = dropDown_->GetSelectedText(false);
  if (name.has_value() && countries_ != nullptr) {
    const String chosen(kEncodingWide, name->c_str());
    // The stored spelling stays while it names the same country.
    if (countries_->FindCountry(chosen) != countries_->FindCountry(controller_.freeCountry)) {
      controller_.freeCountry = chosen;
    }
  }
  // Reached without a selection too: the country held before is then the confirmed one.
  controller_.countryConfirmed = true;
}

// OnStore needs dropDown_, so the pointer is cleared last. A further OnStore after this would set
// countryConfirmed to false.
void CountrySelectionScreen::OnUnload() {
  SkinForm::OnUnload();
  OnStore();
  dropDown_ = nullptr;
}

// ---- Controller ----

SettingsStore* FreeCountryController::Store() const {
  if (store_ != nullptr) return store_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

const char* FreeCountryController::SkinText(int number) const {
  if (skinHost_ != nullptr) return skinHost_->GetSkinText(number);
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

void FreeCountryController::Bind() {
  String stored;
  if (SettingsStore* store = Store()) store->ReadString(String(kSection), String(u"FreeCountry"), stored, String());
  if (!stored.IsEmpty()) {
    freeCountry = stored;
  } else {
    const char* home = SkinText(kHomeCountryText);
    if (home != nullptr && *home != '\0' && countryAliasTable_ != nullptr) {
      // Text that does not start with a number gives 0 here, which is then looked up like any
      // other country number.
      freeCountry = countryAliasTable_->GetCountryName(static_cast<std::int16_t>(std::atoi(home)));
    }
  }
  // CollectAvailableCountries appends, so the numbers of an earlier Bind have to go first. Without
  // an engine the list ends up empty, which is why SetCountryNumbers has to follow Bind.
  countryNumbers_.SetSize(0);
  CollectAvailableCountries(engine_, countryNumbers_);
}

SkinForm* FreeCountryController::CreateForm(int, const AreaRect& rect) {
  delete form_;
  form_ = new CountrySelectionScreen(*this, countryAliasTable_);
  const bool opened =
      skinHost_ != nullptr && skinHost_->OpenForm(kFormName, form_, &rect, form_, nullptr, nullptr, 1);
  return opened ? form_ : nullptr;
}

// Both arguments are ignored, as there is only form_. The host was given the bare pointer, so the
// form is closed before the screen is deleted; a second call does nothing.
void FreeCountryController::DestroyForm(int, SkinForm*) {
  if (form_ == nullptr) return;
  if (skinHost_ != nullptr) skinHost_->CloseForm(kFormName, 0);
  delete form_;
  form_ = nullptr;
}

FreeCountryController::~FreeCountryController() { delete form_; }
