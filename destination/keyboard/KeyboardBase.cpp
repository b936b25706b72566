/*
 * Runs what the on-screen keyboards have in common, from opening the form to ending the input.
 * Open finds the form's root, on which the later element lookups depend, and cuts the hardware-key
 * letters into groups; Close drops both again. The filter arrives through Notify and
 * SetAllowedLetters, is kept in filterBuffer_ and is then applied to key elements and hard keys.
 * The match-button methods describe the wanted state as an array over one button table and leave
 * showing, hiding and repainting to ShowButtons.
 */
#include "destination/keyboard/KeyboardBase.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/screen/ScreenForm.h"
#include "destination/countries/CountryAliasTable.h"
#include "foundation/LetterFolding.h"
#include "foundation/MapNameText.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/StringTokenizer.h"
#include "foundation/TextFunctions.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/TextLayout.h"

namespace {

// Brings a letter to the case of the filter mode: 2 turns 'b' into 'B', 3 turns 'B' into 'b', and
// other modes leave it as it is.
unsigned char Converted(unsigned char letter, int mode) {
  if (mode == 2) return ToUpperLatin1(letter);
  if (mode == 3) return ToLowerLatin1(letter);
  return letter;
}

// GetFormName gives null for an empty name, so null has to count as "not contained" here.
bool ContainsText(const char* text, const char* part) {
  if (!text || !part) return false;
  const std::size_t n = std::strlen(part);
  for (const char* p = text; *p; ++p) {
    if (CompareTextsNoCaseN(p, part, static_cast<int>(n)) == 0) return true;
  }
  return false;
}

// Gives null while there is no root, so callers need no check of their own before Open or after
// Close. IsContainer must be asked before the cast.
SkinElement* FindByName(SkinElement* root, const char* name) {
  if (!root || !root->IsContainer()) return nullptr;
  return static_cast<SkinContainer*>(root)->FindChildByName(name);
}

}  // namespace

KeyboardBase::KeyboardBase() = default;

// ownForm_ alone belongs to the keyboard; form_ may point to a form that was handed in through
// SetForm.
KeyboardBase::~KeyboardBase() { delete ownForm_; }

bool KeyboardBase::HandleMessage(SkinElement*, SkinMessage*) { return false; }

void KeyboardBase::SetFormName(const char* name) { formName_ = name ? name : ""; }

void KeyboardBase::SetBlockName(const char* name) { blockName_ = name ? name : ""; }

// Null and the empty text differ: null leaves the letters unset, so that Open searches for them,
// while "" counts as set and stops that search.
void KeyboardBase::SetHardKeyLetters(const char* letters) {
  hardKeyLetters_ = letters ? letters : "";
  hasHardKeyLetters_ = letters != nullptr;
}

bool KeyboardBase::Open(const char* /*text*/, const String* countryName, const int* countryNumbers,
                        CountryAliasTable* aliasTable) {
  // Both flags start afresh with each opening, so SetCityCenterAllowed(false) has an effect only
  // when called after Open.
  cityCenterAllowed_ = true;
  resultListGaveWay_ = false;
  SkinManager* skin = SkinManager::Instance();
  if (usesForm_) {
    if (!formOpener_) return false;
    // A form that the owner opened is neither created nor opened again, only looked up by its name
    // below.
    if (!formOpenedByOwner_) {
      if (createsOwnForm_) {
        delete ownForm_;
        ownForm_ = new ScreenForm();
        form_ = ownForm_;
      }
      if (!formOpener_->OpenForm(GetFormName(), form_, this, this, nullptr, true)) return false;
    }
    root_ = skin ? skin->FindNodeElement(GetFormName()) : nullptr;
    if (!root_) return false;
    // Letters set beforehand win, then the form's own property, then the text whose id the form
    // names, and last the keyboard's default.
    if (!hasHardKeyLetters_) {
      const char* letters = root_->GetProperty("hardkeyletters");
      if (!letters) {
        const char* id = root_->GetProperty("hardkeylettersid");
        if (id && skin) letters = skin->GetText(std::atoi(id));
      }
      if (letters) SetHardKeyLetters(letters);
    }
  }
  if (!hasHardKeyLetters_) {
    const char* defaults = GetDefaultHardKeyLetters();
    if (defaults) SetHardKeyLetters(defaults);
  }
  if (hasHardKeyLetters_) {
    // A backslash separates the groups: abc\def gives one hard key for "abc" and one for "def".
    // The keys are appended to hardKeys_, which Close empties, so opening twice without Close
    // would leave each group in the list twice.
    StringTokenizer groups(kMaxHardKeys + 1);
    groups.separator = '\\';
    const int count = groups.Split(hardKeyLetters_.c_str());
    for (int i = 0; i < count; ++i) {
      auto key = std::make_unique<HardKey>();
      const char* group = groups.GetToken(i);
      key->letterCount = static_cast<int>(std::strlen(group));
      std::strncpy(key->letters, group, HardKey::kMaxLetters);
      key->letters[HardKey::kMaxLetters] = '\0';
      AddHardKey(std::move(key));
    }
  }
  SkinElement* dropDown = FindByName(root_, "CountryCodeData");
  // FillCountryList casts to DropDown without asking, so the kind is checked here. If a part of
  // the country data is missing, the drop-down is hidden.
  if (dropDown && dropDown->GetKind() == DropDown::kKind) {
    if (countryName && countryNumbers && aliasTable) {
      FillCountryList(dropDown, *countryName, countryNumbers, aliasTable);
    } else {
      dropDown->Hide(true);
    }
  } else if (countryName && aliasTable) {
    aliasTable->FindCountry(*countryName);
  }
  return true;
}

// Collects the skin's country texts, sorts them, and enters those that the alias table knows. The
// current country is preselected, or the first entry if it is not among them.
void KeyboardBase::FillCountryList(SkinElement* element, const String& countryName, const int* countryNumbers,
                                   CountryAliasTable* aliasTable) {
  auto* dropDown = static_cast<DropDown*>(element);
  dropDown->AddHandler(this);
  SkinManager* skin = SkinManager::Instance();
  std::vector<const char*> texts;
  // The numbers end with 0: no country has that number.
  for (const int* number = countryNumbers; *number > 0; ++number) {
    // Country texts lie in the skin at 5000 plus the country number, so number 7 reads text 5007.
    // Countries without a text are left out.
    const char* text = skin ? skin->GetText(5000 + *number) : nullptr;
    if (text && *text) texts.push_back(text);
  }
  // Sorting comes before the entries are added, because the selected index counts entries in their
  // final order.
  std::qsort(texts.data(), texts.size(), sizeof(const char*), CompareFoldedNames);
  const int current = aliasTable->FindCountry(countryName);
  int selected = 0;
  int entries = 0;
  dropDown->Clear();
  for (const char* text : texts) {
    const char* hash = std::strchr(text, '#');
    // The part after '#' is what the alias table is asked for; a text without '#' asks for an
    // empty name.
    const int number = aliasTable->FindCountry(String(hash ? hash + 1 : ""));
    if (number <= 0) continue;
    // entries counts only the texts really added: if the first of three is skipped and the third
    // is the current country, the index is 1, not 2.
    if (number == current) selected = entries;
    dropDown->AddEntry(text, 0, nullptr, 0, false, 0);
    ++entries;
  }
  if (dropDown->GetList()) dropDown->GetList()->Select(selected, false);
  dropDown->UpdateDisplay();
  dropDown->Refresh(true);
}

// Leaves a form that the owner opened alone, but forgets root and block in either case. Pointers
// from FindHardKey and GetHardKey are invalid afterwards. keyLetters_ is not cleared here; its
// entries go through RemoveKeyLetters.
void KeyboardBase::Close() {
  // Accepting empty input holds for one opening and must be set again for the next.
  acceptEmpty_ = false;
  if (usesForm_ && !formOpenedByOwner_) {
    if (formOpener_) formOpener_->CloseForm(GetFormName(), true);
    if (createsOwnForm_) {
      delete ownForm_;
      ownForm_ = nullptr;
    }
  }
  if (usesForm_) {
    root_ = nullptr;
    form_ = nullptr;
    currentBlock_.clear();
  }
  hardKeys_.clear();
}

// The owner is told first, while the root and the hard keys still exist.
void KeyboardBase::Finish() {
  if (owner_) owner_->FinishInput();
  if (!keepOpenAfterOk_) Close();
}

void KeyboardBase::Cancel() {
  if (owner_) owner_->CancelInput();
  if (!keepOpenAfterOk_) Close();
}

// Mode 0 stands for the mode of the current filter. Without a filter every letter passes; with
// one, a mode outside 1 to 3 refuses every letter. With mode 2 and the set "AB", 'b' becomes 'B'
// and passes.
bool KeyboardBase::IsLetterAllowed(unsigned char letter, int mode) const {
  if (!allowedLetters_) return true;
  if (mode == 0) mode = filterMode_;
  if (mode < 1 || mode > 3) return false;
  const unsigned char c = Converted(letter, mode);
  // strchr also finds the terminating zero, so a zero letter has to be refused separately.
  return c != 0 && std::strchr(allowedLetters_, c) != nullptr;
}

// One allowed letter is enough to keep a whole key usable. Without a filter the answer is true
// even for null letters.
bool KeyboardBase::IsAnyLetterAllowed(const char* letters, int mode) const {
  if (!allowedLetters_) return true;
  if (mode == 0) mode = filterMode_;
  if (mode < 1 || mode > 3 || !letters) return false;
  for (const char* p = letters; *p; ++p) {
    if (IsLetterAllowed(static_cast<unsigned char>(*p), mode)) return true;
  }
  return false;
}

void KeyboardBase::SetKeyLetters(const char* elementName, const char* letters) {
  if (elementName && letters) keyLetters_[elementName] = letters;
}

void KeyboardBase::RemoveKeyLetters(const char* elementName) {
  if (elementName) keyLetters_.erase(elementName);
}

const char* KeyboardBase::GetKeyLetters(const char* elementName) const {
  if (!elementName) return nullptr;
  auto it = keyLetters_.find(elementName);
  return it == keyLetters_.end() ? nullptr : it->second;
}

void KeyboardBase::AddHardKey(std::unique_ptr<HardKey> key) { hardKeys_.push_back(std::move(key)); }

// Both sides are converted with the filter mode, so in modes 2 and 3 case does not matter. If a
// letter stands in several groups, the first group wins. The key stays owned by hardKeys_.
HardKey* KeyboardBase::FindHardKey(unsigned char letter) const {
  const unsigned char c = Converted(letter, filterMode_);
  for (const auto& key : hardKeys_) {
    for (const char* p = key->letters; *p; ++p) {
      if (Converted(static_cast<unsigned char>(*p), filterMode_) == c) return key.get();
    }
  }
  return nullptr;
}

// On forms with "phone" in their name, keys are enabled but not disabled by the filter. Keys that
// are not in the root at the moment are skipped.
void KeyboardBase::UpdateKeyElements() {
  const bool phone = ContainsText(GetFormName(), "phone");
  for (const auto& [name, letters] : keyLetters_) {
    SkinElement* key = FindByName(root_, name.c_str());
    if (!key) continue;
    if (IsAnyLetterAllowed(letters, 0)) {
      key->Enable(true);
    } else if (!phone) {
      key->Disable(true);
    }
  }
}

// Follows the same phone rule as UpdateKeyElements. The result counts the disabled keys too.
int KeyboardBase::UpdateHardKeys() {
  const bool phone = ContainsText(GetFormName(), "phone");
  for (const auto& key : hardKeys_) {
    if (IsAnyLetterAllowed(key->letters, 0)) {
      key->enabled = 1;
    } else if (!phone) {
      key->enabled = 0;
    }
  }
  return GetHardKeyCount();
}

// A zero in a is passed on as null letters, which lifts the filter.
void KeyboardBase::Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, int kind, int value) {
  const auto* set = reinterpret_cast<const AllowedLetters*>(a);
  SetAllowedLetters(set ? (set->letters ? set->letters : "") : nullptr, set ? set->count : 0, static_cast<int>(b),
                    static_cast<int>(c), kind, value != 0);
}

// Null letters allow everything, while an empty set allows nothing. The letters are copied into
// filterBuffer_, so the caller's array may go after the call.
void KeyboardBase::SetAllowedLetters(const char* letters, int count, int, int, int mode, bool verbatim) {
  filterMode_ = mode;
  if (letters) {
    // A longer set is cut: the letters that can follow any real prefix are far fewer.
    const int n = std::clamp(count, 0, kMaxFilterLetters);
    for (int i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(letters[i]);
      // IsLetterAllowed converts the letter it is asked about but not the set, so the set is
      // converted here. A verbatim set must already have the case of its mode.
      filterBuffer_[i] = static_cast<char>(verbatim ? c : Converted(c, mode));
    }
    filterBuffer_[n] = '\0';
    allowedLetters_ = filterBuffer_;
  } else {
    allowedLetters_ = nullptr;
  }
  UpdateKeyElements();
  UpdateHardKeys();
}

namespace {

// The enum below indexes this table, so both must keep the same order. The three buttons of a kind
// must stay side by side, since ShowMatches reaches them as firstButton to firstButton + 2. A new
// button also needs a larger kButtonCount, which sizes the arrays.
const char* const kMatchButtons[] = {
    "CityMatchesOneButton",   "CityMatchesTwoButton",   "CityMatchesThreeButton",   "MoreCityMatchesButton",
    "CityCenterButton",       "StreetMatchesOneButton", "StreetMatchesTwoButton",   "StreetMatchesThreeButton",
    "MoreStreetMatchesButton", "StreetCenterButton",    "MoreHnrMatchesButton",     "POIMatchesButton"};
constexpr int kButtonCount = 12;
enum { kCity1, kCity2, kCity3, kMoreCity, kCityCenter, kStreet1, kStreet2, kStreet3, kMoreStreet, kStreetCenter,
       kMoreHnr, kPoi };

bool Given(const char* text) { return text && *text; }

}  // namespace

// Buttons that the form lacks are skipped and do not count as shown. A null texts array, or a null
// entry in it, leaves the button's text alone.
void KeyboardBase::ShowButtons(const char* const* names, int count, const bool* shown, const char* const* texts) {
  if (!root_) return;
  bool anyShown = false;
  for (int i = 0; i < count; ++i) {
    SkinElement* button = FindByName(root_, names[i]);
    if (!button) continue;
    anyShown = anyShown || shown[i];
    bool changed = false;
    if (texts && texts[i]) {
      const char* text = shown[i] ? texts[i] : "";
      const char* before = button->GetText();
      // The comparison has to come before SetText, which replaces the old text.
      changed = std::strcmp(before ? before : "", text) != 0;
      button->SetText(text, false);
    }
    if (shown[i]) {
      button->Show(true);
      // Showing a button that is shown already paints nothing: one that keeps its place and font
      // would go on showing the match before, which a tap would no longer take.
      if (changed) button->Invalidate();
    } else {
      button->Hide(true);
    }
  }
  GiveWayToMatches(anyShown);
}

// resultListGaveWay_ records that the list was hidden here. A second call with matches finds the
// list invisible and leaves the flag set, so the list still returns later.
void KeyboardBase::GiveWayToMatches(bool matchesShown) {
  SkinElement* list = idProvider_ ? FindInRoot(idProvider_->GetResultListId()) : nullptr;
  if (!list) return;
  if (matchesShown && list->IsVisible()) {
    list->Hide(true);
    resultListGaveWay_ = true;
  } else if (!matchesShown && resultListGaveWay_) {
    list->Show(true);
    resultListGaveWay_ = false;
  }
}

void KeyboardBase::HideMatchButtons() {
  bool shown[kButtonCount] = {};
  ShowButtons(kMatchButtons, kButtonCount, shown, nullptr);
}

// The order of the last steps matters: widths come first, then the texts, and the fonts last,
// because fitting measures the text in the final width.
void KeyboardBase::ShowMatches(int firstButton, int moreButton, const char* t1, const char* t2, const char* t3) {
  bool shown[kButtonCount] = {};
  const char* texts[kButtonCount] = {};
  const char* given[] = {t1, t2, t3};
  // The matches are the map's names; a button shows them in the device's code page.
  std::string screenTexts[3];
  for (int i = 0; i < 3; ++i) {
    shown[firstButton + i] = Given(given[i]);
    // screenTexts owns the strings that texts points to, so it must outlive the ShowButtons call.
    screenTexts[i] = ScreenTextOfMapName(given[i] ? given[i] : "");
    texts[firstButton + i] = screenTexts[i].c_str();
  }
  shown[moreButton] = true;
  WidenMatches(firstButton, moreButton, shown);
  ShowButtons(kMatchButtons, kButtonCount, shown, texts);
  FitMatchFonts(firstButton, shown);
}

// With slots at 0, 100 and 200 and "more" at 300, a first match alone becomes 300 wide. If the
// first and third are shown, they become 200 and 100 wide.
void KeyboardBase::WidenMatches(int firstButton, int moreButton, const bool* shown) {
  if (!root_) return;
  const SkinElement* more = FindByName(root_, kMatchButtons[moreButton]);
  if (!more) return;
  for (int i = 0; i < 3; ++i) {
    SkinElement* button = FindByName(root_, kMatchButtons[firstButton + i]);
    if (!button || !shown[firstButton + i]) continue;
    int right = more->GetX();
    for (int next = i + 1; next < 3; ++next) {
      if (!shown[firstButton + next]) continue;
      if (const SkinElement* following = FindByName(root_, kMatchButtons[firstButton + next])) right = following->GetX();
      break;
    }
    // Skips a button whose right-hand neighbour does not lie to its right, and one that already
    // has the wanted width, which saves a repaint.
    if (right <= button->GetX() || right - button->GetX() == button->GetWidth()) continue;
    button->SetWidth(right - button->GetX());
    // A shown button that grows or shrinks leaves pixels of its old frame outside its new one.
    if (SkinElement* row = button->GetParent()) row->Invalidate();
  }
}

// Tries the one-line font on the button itself, measures the resulting layout, and goes back if
// the text does not fit. Buttons without "onelinefont" keep their font.
void KeyboardBase::FitMatchFonts(int firstButton, const bool* shown) {
  if (!root_) return;
  for (int i = 0; i < 3; ++i) {
    SkinElement* button = FindByName(root_, kMatchButtons[firstButton + i]);
    if (!button || !shown[firstButton + i]) continue;
    const int oneLine = button->GetIntProperty("onelinefont", -1);
    if (oneLine < 0) continue;
    const int own = button->GetIntProperty("font", 0);
    const int before = button->GetFontId();
    bool whole = false;
    if (button->SetFont(oneLine)) {
      const TextLayout* layout = button->GetTextLayout();
      const int room = button->GetTextDrawArea().Width();
      whole = layout && !layout->IsShortened() && layout->GetLines().size() == 1 && layout->GetLines()[0].width <= room &&
              layout->GetTotalHeight() <= button->GetTextDrawArea().Height();
    }
    // Font 0 is the last resort when the button's own font cannot be set either.
    if (!whole && !button->SetFont(own)) button->SetFont(0);
    if (button->GetFontId() != before) button->Invalidate();
  }
}

void KeyboardBase::ShowCityMatches(const char* t1, const char* t2, const char* t3) {
  ShowMatches(kCity1, kMoreCity, t1, t2, t3);
}

void KeyboardBase::ShowStreetMatches(const char* t1, const char* t2, const char* t3) {
  ShowMatches(kStreet1, kMoreStreet, t1, t2, t3);
}

void KeyboardBase::ShowCityCenterOnly() {
  bool shown[kButtonCount] = {};
  shown[kCityCenter] = cityCenterAllowed_;
  ShowButtons(kMatchButtons, kButtonCount, shown, nullptr);
}

void KeyboardBase::ShowStreetCenterOnly() {
  bool shown[kButtonCount] = {};
  shown[kStreetCenter] = true;
  ShowButtons(kMatchButtons, kButtonCount, shown, nullptr);
  if (root_) root_->Invalidate();
}

void KeyboardBase::ShowMoreHouseNumberMatches() {
  bool shown[kButtonCount] = {};
  shown[kMoreHnr] = true;
  ShowButtons(kMatchButtons, kButtonCount, shown, nullptr);
}

void KeyboardBase::ShowCityCenterAndPoiMatches() {
  bool shown[kButtonCount] = {};
  shown[kCityCenter] = true;
  shown[kPoi] = true;
  ShowButtons(kMatchButtons, kButtonCount, shown, nullptr);
}

SkinElement* KeyboardBase::FindInRoot(int id) {
  if (!root_ || !root_->IsContainer()) return nullptr;
  return static_cast<SkinContainer*>(root_)->FindChildById(id);
}

void KeyboardBase::ShowElement(int id, bool shown) {
  SkinElement* element = FindInRoot(id);
  if (!element) return;
  if (shown) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

// True tells that the message was dealt with, even if no listener is set to receive the choice.
bool KeyboardBase::HandleCountryMessage(SkinElement* element, SkinMessage* message) {
  constexpr int kCountryDropDownId = 68;
  constexpr int kCountryListMessage = 22;
  constexpr int kCountryChosenMessage = 23;
  if (element->GetId() != kCountryDropDownId) return false;
  if (message->type == kCountryListMessage) return true;
  if (message->type != kCountryChosenMessage) return false;
  SkinElement* data = FindByName(root_, "CountryCodeData");
  if (data && data->GetKind() == DropDown::kKind && subController_) {
    // With nothing selected, the listener receives an empty text.
    const auto chosen = static_cast<DropDown*>(data)->GetSelectedText(true);
    subController_->OnCountryText(String(chosen ? chosen->c_str() : ""));
  }
  return true;
}
