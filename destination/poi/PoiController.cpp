/*
 * Holds the input of a point-of-interest search and turns it into a destination record. Bind loads
 * the saved entries; SetMode then decides which of two category slots SetCategory and
 * GetCurrentCategory work on. CreateForm opens a screen that writes its entries back into the
 * controller's fields, and BuildDestination lets the open screen store before it reads those
 * fields. Settings go through Store(): without a store, reads give empty or default values and
 * writes do nothing. The controller owns the screen in form_; the tables, engine, skin host and
 * category tree are borrowed pointers.
 */
#include "destination/poi/PoiController.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/screen/ISkinHost.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/freeinput/AvailableCountries.h"
#include "destination/poi/PoiScreens.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "mapview/PoiCategoryTree.h"
#include "routing/DestinationRecord.h"

namespace {

constexpr char16_t kSection[] = u"DestinationSubsystem";
// The number of the country the device is sold for, as text.
constexpr int kHomeCountryText = 995;

// Walks from the application object down to the category tree and gives null as soon as one link
// is absent, so it can be called before the navigation host exists.
PoiCategoryTree* HostPoiConfiguration() {
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  NavigationComponent* navigation = core != nullptr ? core->GetNavigation() : nullptr;
  NavEngineHost* host = navigation != nullptr ? navigation->GetEngineHost() : nullptr;
  MapCatalogues* catalogues = host != nullptr ? host->GetMapCatalogues() : nullptr;
  return catalogues != nullptr ? catalogues->GetPoiCategoryTree() : nullptr;
}

// The node must not be null. A node without a parent is its own root, so the result is never null.
const PoiCategoryNode* RootOf(const PoiCategoryNode* node) {
  while (node->GetParent() != nullptr) node = node->GetParent();
  return node;
}

}  // namespace

// A store set by SetSettingsStore wins. Otherwise the application's store is looked up anew on
// each call and not kept in store_.
SettingsStore* PoiController::Store() const {
  if (store_ != nullptr) return store_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

String PoiController::ReadText(const char16_t* name) const {
  String value;
  if (SettingsStore* store = Store()) store->ReadString(String(kSection), String(name), value, String());
  return value;
}

// The default is set beforehand as well as passed on, so it is also the result when there is no
// store.
std::uint32_t PoiController::ReadNumber(const char16_t* name, std::uint32_t defaultValue) const {
  std::uint32_t value = defaultValue;
  if (SettingsStore* store = Store()) store->ReadDword(String(kSection), String(name), value, defaultValue);
  return value;
}

void PoiController::WriteText(const char16_t* name, const String& text) {
  if (SettingsStore* store = Store()) store->WriteString(String(kSection), String(name), text);
}

void PoiController::WriteNumber(const char16_t* name, std::uint32_t value) {
  if (SettingsStore* store = Store()) store->WriteDword(String(kSection), String(name), value);
}

// A null node writes nothing, so a path saved earlier stays in the settings instead of being
// blanked.
void PoiController::WritePath(const char16_t* name, const PoiCategoryNode* node) {
  SettingsStore* store = Store();
  if (store == nullptr || node == nullptr) return;
  ByteBlob path;
  node->BuildPath(path);
  store->WriteBinary(String(kSection), String(name), path.Data(), static_cast<std::uint32_t>(path.Length()));
}

// Returns a std::string because the narrow buffer belongs to a local String that ends with this
// call. A null buffer becomes "", which spares callers a null check before c_str().
std::string PoiController::Ansi(const String& text) {
  const String narrow(kEncodingNarrow, text);
  const char* raw = narrow.GetNarrow();
  return raw != nullptr ? raw : "";
}

const char* PoiController::SkinText(int number) const {
  if (skinHost_ != nullptr) return skinHost_->GetSkinText(number);
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

// Gives null for a null node, a node without an item, or a text id below 1; SortRank and the
// screens use that to tell unnamed categories.
const char* PoiController::CategoryText(const PoiCategoryNode* node) const {
  const PoiCategoryItem* item = node != nullptr ? node->GetCategoryItem() : nullptr;
  if (item == nullptr || item->GetTextId() < 1) return nullptr;
  return SkinText(item->GetTextId());
}

// Overwrites the text fields and the radius with the stored values, so entries not yet saved are
// lost. A configuration that was set or found earlier is kept.
void PoiController::Bind() {
  if (poiConfiguration_ == nullptr) poiConfiguration_ = HostPoiConfiguration();

  poiCountry = ReadText(u"POICountry");
  if (poiCountry.IsEmpty()) {
    const char* home = SkinText(kHomeCountryText);
    if (home != nullptr && *home != '\0' && countryAliasTable_ != nullptr) {
      // The skin text is a number in text form, which atoi turns into the key of the alias table.
      // The fallback only fills the field; it is not written to the settings here.
      poiCountry = countryAliasTable_->GetCountryName(static_cast<std::int16_t>(std::atoi(home)));
    }
  }
  poiName = ReadText(u"POIName");
  poiAreaCode = ReadText(u"POIAreaCode");
  poiCity = ReadText(u"POICity");
  poiSuburb = ReadText(u"POISuburb");
  poiRegion = ReadText(u"POIRegion");

  // A stored path longer than the buffer is reported by its size but not copied: it is not taken.
  aroundPath_.Assign(nullptr, 0);
  // The path was emptied just before, so without a store, after a failed read or with size 0 no
  // path from an earlier Bind remains.
  if (SettingsStore* store = Store()) {
    std::uint8_t bytes[kMaxPathBytes] = {};
    std::uint16_t size = 0;
    if (store->ReadBinary(String(kSection), String(u"POIAmbitCategory"), bytes, sizeof bytes, size) && size > 0) {
      aroundPath_.Assign(bytes, size);
    }
  }
  radius = static_cast<std::int32_t>(ReadNumber(u"POIAreaRadius", 0));

  // Emptied first, so that a second Bind does not add to the numbers of the one before.
  countryNumbers_.SetSize(0);
  CollectAvailableCountries(engine_, countryNumbers_);
}

void PoiController::LoadPoiName() { poiName = ReadText(u"POIName"); }

const char* PoiController::FormName(int type) {
  switch (type) {
    case kStartArea:
      return "POIDestinationStartScreen";
    case kByNameArea:
      return "POINameDestinationArea";
    case kAroundArea:
      return "POIAmbitDestinationArea";
    default:
      return nullptr;
  }
}

// The previous screen is deleted when a new one is made, so pointers to it from an earlier call
// must no longer be used.
SkinForm* PoiController::CreateForm(int type, const AreaRect& rect) {
  PoiScreenBase* screen = nullptr;
  if (type == kStartArea) screen = new PoiSearchScreen(*this);
  if (type == kByNameArea) screen = new PoiNameScreen(*this);
  if (type == kAroundArea) screen = new PoiCategoryScreen(*this);
  if (screen == nullptr) return form_;
  // One POI screen at a time.
  delete form_;
  form_ = screen;
  if (skinHost_ != nullptr) skinHost_->OpenForm(FormName(type), screen, &rect, screen, nullptr, nullptr, 1);
  return form_;
}

void PoiController::DestroyForm(int type, SkinForm* form) {
  // The skin host closes the area by name before the form is deleted. An area without a form name
  // skips the close, but the form is still deleted.
  if (skinHost_ != nullptr && FormName(type) != nullptr) skinHost_->CloseForm(FormName(type), 0);
  // A form other than the open screen leaves that screen alone.
  if (form == form_) form_ = nullptr;
  delete form;
}

int PoiController::CountryNumberOf(const String& name) const {
  return countryAliasTable_ != nullptr ? countryAliasTable_->FindCountry(name) : -1;
}

// Going back to the start screen keeps the category mode. After SetMode(2) and SetMode(0),
// requestedMode is 0 and BuildDestination returns false, while SetCategory still writes the around
// category.
void PoiController::SetMode(std::int32_t mode) {
  requestedMode = mode;
  if (mode != kStartScreen) categoryMode_ = mode;
}

void PoiController::SetCategory(const PoiCategoryNode* node) {
  if (node == nullptr) return;
  if (categoryMode_ == kByName) {
    byNameCategory = node;
  } else if (categoryMode_ == kAround) {
    aroundCategory = node;
  }
}

const PoiCategoryNode* PoiController::GetCurrentCategory() {
  if (categoryMode_ != kByName && categoryMode_ != kAround) return nullptr;
  // A reference to the slot of the current mode, so the assignment further down changes the member
  // itself.
  const PoiCategoryNode*& stored = categoryMode_ == kByName ? byNameCategory : aroundCategory;
  const PoiCategoryNode* candidate = stored;
  // The path loaded by Bind counts only while no around category is stored; once one is, the path
  // is not looked at again.
  if (candidate == nullptr && categoryMode_ == kAround && poiConfiguration_ != nullptr) {
    candidate = poiConfiguration_->FindByPath(aroundPath_);
  }
  // Without a configuration this is null. No root equals null, so the slot is then cleared and
  // null returned.
  const PoiCategoryNode* top = poiConfiguration_ != nullptr ? poiConfiguration_->FindCategory(categoryMode_) : nullptr;
  // A category from elsewhere (another mode's tree, a configuration loaded since) gives way to the
  // mode's top-level category.
  stored = candidate != nullptr && RootOf(candidate) == top ? candidate : top;
  return stored;
}

int PoiController::SortRank(const PoiCategoryNode* node) const {
  // Tested before the ids: a node without text gets rank 2 even when its id is 100.
  if (CategoryText(node) == nullptr) return 2;
  if (node->GetId() == kFirstCategoryId) return 0;
  if (node->GetId() == kSecondCategoryId) return 1;
  return 2;
}

int PoiController::CompareCategoryNodes(const PoiCategoryNode* a, const PoiCategoryNode* b) const {
  const int rankA = SortRank(a);
  const int rankB = SortRank(b);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  // Equal ranks 0 or 1 mean the same id, so the texts are not compared.
  if (rankA != 2) return 0;
  // The key is the text behind the first "#" (the whole text without one); unnamed nodes sort as
  // the empty text.
  auto key = [this](const PoiCategoryNode* node) {
    const char* text = CategoryText(node);
    if (text == nullptr) return "";
    const char* hash = std::strchr(text, '#');
    // "02#Bakery" and "01#Cinema" compare as "Bakery" and "Cinema", so what stands before the "#"
    // does not affect the order.
    return hash != nullptr ? hash + 1 : text;
  };
  return StrCompareNoCasePos(key(a), key(b));
}

std::vector<const PoiCategoryNode*> PoiController::GetSortedChildren(const PoiCategoryNode* node) const {
  std::vector<const PoiCategoryNode*> children;
  if (node == nullptr) return children;
  for (std::int32_t i = 0; i < node->GetChildCount(); ++i) children.push_back(node->GetChild(i));
  // Stable: two nodes of the same rank and key keep their stored order.
  std::stable_sort(children.begin(), children.end(), [this](const PoiCategoryNode* a, const PoiCategoryNode* b) {
    return CompareCategoryNodes(a, b) < 0;
  });
  return children;
}

bool PoiController::BuildDestination(DestinationRecord& record) {
  // Must come first: the open screen copies its fields and selection into the controller here, and
  // everything below reads those members.
  if (form_ != nullptr) form_->OnStore();
  record.poiSearchType = requestedMode;
  PoiTypeRangeList ranges;
  if (requestedMode == kByName) {
    if (byNameCategory != nullptr) byNameCategory->CollectTypeRanges(ranges);
    // A kind that names no POI types (the address kinds head the by-name list): a name typed under
    // it is looked for among the POIs of every by-name category.
    const PoiCategoryNode* all = poiConfiguration_ != nullptr ? poiConfiguration_->FindCategory(kByName) : nullptr;
    if (ranges.GetSize() == 0 && !poiName.IsEmpty() && all != nullptr) all->CollectTypeRanges(ranges);
    // Still empty when no name was typed, when there is no by-name tree, or when that tree has no
    // types either.
    if (ranges.GetSize() == 0) {
      record.Clear();
      return true;
    }
    record.GetPoiTypeRanges().Assign(ranges);
    record.SetName(Ansi(poiName).c_str());
    record.SetCity(Ansi(poiCity).c_str());
    record.SetZip(Ansi(poiAreaCode).c_str());
    record.SetSuburb(Ansi(poiSuburb).c_str());
    // An unknown country gives -1, which is passed on to the province lookup and into the record
    // as it is.
    const int country = CountryNumberOf(poiCountry);
    record.countryCode = static_cast<std::int16_t>(country);
    const int region =
        provinceTable_ != nullptr ? provinceTable_->FindProvince(static_cast<std::int16_t>(country), poiRegion) : -1;
    record.regionCode = static_cast<std::int16_t>(region);
    // The name is looked up only for a region that was found; otherwise the record gets an empty
    // text.
    const String regionName =
        provinceTable_ != nullptr && region >= 0 ? provinceTable_->GetProvinceName(static_cast<std::int16_t>(region))
                                                 : String();
    record.SetRegionCodeData(Ansi(regionName).c_str());
    return true;
  }
  if (requestedMode == kAround) {
    if (aroundCategory != nullptr) aroundCategory->CollectTypeRanges(ranges);
    record.GetPoiTypeRanges().Assign(ranges);
    record.poiDistance = radius;
    return true;
  }
  return false;
}

// Uses the fields as last stored and does not ask the open screen to store. City, suburb, country
// and region of the record are left as the caller set them.
bool PoiController::FillPoiByNameRequest(DestinationRecord& record) {
  PoiTypeRangeList ranges;
  if (byNameCategory != nullptr) byNameCategory->CollectTypeRanges(ranges);
  // Checked before the first write, which is what keeps the record unchanged on failure.
  if (ranges.GetSize() == 0) return false;
  record.GetPoiTypeRanges().Assign(ranges);
  record.poiSearchType = kByName;
  record.SetZip("");
  record.SetName(Ansi(poiName).c_str());
  // The zero coordinates go together with kNoCoordinates below, which marks them as not being a
  // position.
  record.latitude = 0.0;
  record.longitude = 0.0;
  record.geocodeType = DestinationRecord::kNoCoordinates;
  record.SetStreet("");
  record.origin = 255;
  record.SetHouseNumber("");
  return true;
}

PoiController::~PoiController() { delete form_; }
