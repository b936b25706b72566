/*
 * Marks stored brand codes in a table of entries, shows the table as a list and writes the marked
 * codes back on closing. The marks live in entries_, not in the list: a choice flips the mark and
 * FillList rebuilds the list from the table. Loading and saving happen only in OnShow and OnHide,
 * so the settings stay unchanged while the screen is open.
 */
#include "settings/PreferredPetrolArea.h"

#include <cstring>

#include "destination/stores/PreferredPetrols.h"
#include "settings/SettingsScreens.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"

namespace {

struct Brand {
  std::uint32_t code;
  const char* text;
};
// The order here is the order on the screen and in the stored list.
constexpr Brand kBrands[] = {
    {1003, "Agip"},      {1001, "Aral"},     {1007, "BayWa"},     {1012, "bft"},   {1024, "BP"},
    {1014, "Carrefour"}, {1022, "Chevron"},  {1013, "E.LECLERC"}, {1009, "Elf"},   {1020, "Erg"},
    {1002, "Esso"},      {1021, "Exxon"},    {1008, "Fina"},      {1006, "Jet"},   {1026, "Marathon"},
    {1011, "Minol"},     {1027, "Mobil"},    {1016, "Neste"},     {1004, "OMV"},   {1018, "Q8"},
    {1000, "Shell"},     {1025, "Speedway"}, {1010, "Sprint"},    {1017, "ST1"},   {1019, "Tamoil"},
    {1015, "Teboil"},    {1023, "Texaco"},   {1005, "Total"}};
constexpr std::uint32_t kOtherBrandsCode = 34;
// 28 brands and the entry for the other brands make 29; a new brand needs kUsedEntries raised with
// it.
static_assert(std::size(kBrands) + 1 == PreferredPetrolArea::kUsedEntries);

constexpr int kListChoice = 29;

}  // namespace

PreferredPetrolArea::PreferredPetrolArea(SettingsAccess* settings, SkinTextLookup texts) : settings_(settings) {
  for (std::size_t i = 0; i < std::size(kBrands); ++i) entries_[i] = {kBrands[i].code, kBrands[i].text, 0};
  // Takes index 28, after the brands. Without a text it is left out like the unused entries 29 to
  // 39, whose text stays null.
  entries_[std::size(kBrands)] = {kOtherBrandsCode, texts ? texts(kOtherBrandsText) : nullptr, 0};
}

int PreferredPetrolArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  list_ = dynamic_cast<ListBox*>(FindFormElement(this, kListName));
  PairArray preferred;
  LoadPreferredPetrols(preferred, settings_);
  for (int i = 0; i < preferred.GetSize(); ++i) {
    // Only the bits of the mask are compared with the table's codes.
    const std::uint32_t code = preferred[i].first & kBrandCodeMask;
    for (BrandEntry& entry : entries_) {
      if (entry.text && entry.code == code) {
        entry.chosen = 1;
        break;
      }
    }
  }
  FillList();
  return texts;
}

void PreferredPetrolArea::FillList() {
  if (!list_) return;
  // Read before Clear and put back after filling, so that flipping a mark does not move the user's
  // place in the list.
  const int selected = list_->GetSelected();
  const int first = list_->GetFirstVisible();
  list_->Clear(false);
  for (const BrandEntry& entry : entries_) {
    if (!entry.text) continue;
    list_->AddEntry(entry.text, entry.chosen, entry.text, entry.chosen, false, 0);
  }
  list_->SetFirstVisible(first);
  list_->Select(selected, false);
  list_->Refresh();
}

bool PreferredPetrolArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message || message->type != kListChoice || !element || !list_ || element != list_) return false;
  // The list position serves as index into entries_. That holds because entries without text lie
  // behind all those with one: position 4 is BP in both.
  const int position = list_->GetSelected();
  if (position >= 0 && position < kEntries) {
    entries_[position].chosen ^= 1;
    FillList();
  }
  return false;
}

void PreferredPetrolArea::OnHide() {
  PairArray chosen;
  for (const BrandEntry& entry : entries_) {
    if (entry.text && entry.chosen) chosen.Add(WordPair{entry.code, 0});
  }
  SavePreferredPetrols(chosen, settings_);
  // HandleMessage refuses messages from here on.
  list_ = nullptr;
  ScreenForm::OnHide();
}
