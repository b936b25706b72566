/*
 * Turns numbered actions and button taps from the skin into changes of the user's favourites and
 * recent destinations. OnAction fills the shared entry_ and switches menu and area; the unit
 * registers itself as form factory, so CreateMenu and CreateArea build what is then shown. A save
 * goes through entry_, whose inhibition is lifted only for a wanted save. When a typed name
 * belongs to another favourite, the name is kept in pendingName_, an overlay asks, and
 * ConfirmOverwrite or EnterAnotherName continues. The setters have to run before Activate, which
 * hands their values on.
 */
#include "destination/favourites/ListMaintenance.h"

#include <cstdlib>

#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "destination/controller/DestinationForms.h"
#include "destination/favourites/LoadFavoritesFromExternalScreen.h"
#include "destination/favourites/MaintenanceListScreens.h"
#include "destination/favourites/SaveScreens.h"
#include "destination/screens/SavePositionInput.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/CriticalSection.h"
#include "foundation/SkinManager.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

constexpr const char* kMenuName = "CancelSaveMenu";
constexpr int kOverwriteMenu = ListMaintenanceAccess::kOverwriteMenu;

struct PlainArea {
  int type;
  const char* name;
};
// The areas whose forms only carry buttons that send actions.
constexpr PlainArea kPlainAreas[] = {{2, "ListMaintenance"}, {7, "RemoveAllRecent"}, {10, "DownloadFromMyOrbina"}};

// Both CreateArea and DestroyArea take the form name from here, so a form is closed under the name
// it was opened with. Type 2 falls through the switch and is found in the table; type 3 is in
// neither and gives null, which means that no form exists for it.
const char* AreaName(int type) {
  switch (type) {
    case 1: return DestinationSaveScreen::kFormName;
    case 4: return "RemoveFavorite";
    case 5: return "RemoveRecent";
    case 6: return "RenameFavorite";
    case 8: return PoiOverrideMessageScreen::kFormName;
    case 9: return LoadFavoritesFromExternalScreen::kFormName;
    default: break;
  }
  for (const PlainArea& area : kPlainAreas) {
    if (area.type == type) return area.name;
  }
  return nullptr;
}

// The area types whose form is the unit's current area form.
bool IsTrackedArea(int type) { return type == 2 || (type >= 4 && type <= 7) || type == 10; }

}  // namespace

ListMaintenance::ListMaintenance() = default;

ListMaintenance::~ListMaintenance() = default;

void ListMaintenance::SetAliasTables(CountryAliasTable* countries, ProvinceAliasTable* provinces) {
  countries_ = countries;
  provinces_ = provinces;
}

// The text entry keeps its own pointer, so both have to be set together; this unit reads the
// settings only to choose the keyboard.
void ListMaintenance::SetSettings(SettingsAccess* settings) {
  settings_ = settings;
  textEntry_.SetSettings(settings);
}

// ---- Function unit.

void* ListMaintenance::Activate(void* context) {
  // The host, alias tables and position manager are read during this call and handed on. Alias
  // tables set later reach entry_ only at the next activation.
  void* result = FunctionUnit::Activate(context);
  if (host_ != nullptr) screenManager_ = host_->GetScreenManager();
  formFactory_ = this;
  SetUserData(&textEntry_);
  textEntry_.SetSkinHost(host_);
  textEntry_.SetUnit(this);
  textEntry_.SetEntry(&entry_);
  textEntry_.SetMaintenance(this);
  entry_.SetAliasTables(countries_, provinces_);
  // Init comes after the host, unit, entry and maintenance pointers have been handed over, so the
  // text entry starts with all of them in place.
  textEntry_.Init();
  // Typing a name while the vehicle moves shows the driving hint instead of the keyboard.
  textEntry_.WatchDriving(positions_);
  return result;
}

void ListMaintenance::Deactivate() {
  // The screen is given up only when this unit holds it; another unit that is on screen stays
  // there.
  if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this) {
    screenManager_->Activate(nullptr, false, true);
  }
  // The keyboard and the driving watch are released before the base class shuts the unit down.
  textEntry_.DetachKeyboard();
  textEntry_.StopDrivingWatch();
  FunctionUnit::Deactivate();
}

// False until Activate has fetched a screen manager. The cast picks the IFunctionUnit base, the
// one the screen manager deals in, since the class has several bases.
bool ListMaintenance::IsCurrent() const {
  return screenManager_ != nullptr && screenManager_->GetCurrentScreen() == static_cast<const IFunctionUnit*>(this);
}

// ---- Forms.

SkinForm* ListMaintenance::CreateMenu(int type, const AreaRect& rect) {
  // Menu 0 is the only one with a form; the -1 that many actions pass gets none.
  if (type != 0) return nullptr;
  return DestinationForms::OpenPlain(host_, kMenuName, rect, this);
}

void ListMaintenance::DestroyMenu(int type, SkinForm* form) {
  if (type == 0) DestinationForms::Close(host_, kMenuName, form);
}

// Creates the screen object for an area, opens it under its form name and remembers it by class,
// so that actions can reach the open list or name field. OpenForm takes over the object and
// deletes it on failure, so the matching pointer has to be cleared then.
SkinForm* ListMaintenance::CreateArea(int type, const AreaRect& rect) {
  const char* name = AreaName(type);
  if (name == nullptr) return nullptr;
  ScreenForm* form = nullptr;
  switch (type) {
    case 1:
      form = saveScreen_ = new DestinationSaveScreen(entry_, host_);
      break;
    case 2:
    case 6:
      // These two areas are where the save screen returns to. Editing from the rename list, for
      // example, stores 6 here, and LeaveSaveScreen later reopens area 6.
      entry_.SetReturnArea(type);
      // Unlike area 4, the selection is not reset here: coming back from the save screen finds the
      // entry that was selected before. Action 3 resets it when renaming starts.
      if (type == 6) form = favourites_ = new FavouriteEditListScreen(*this, entry_);
      break;
    case 4:
      entry_.SetListSelection(0);
      form = favourites_ = new FavouriteEditListScreen(*this, entry_);
      break;
    case 5:
      entry_.SetListSelection(0);
      form = recent_ = new RemoveRecentListScreen(*this);
      break;
    case 7:
      entry_.SetListSelection(0);
      break;
    case 8: {
      auto* question = new PoiOverrideMessageScreen(host_);
      // The question takes its name while it is being built, so SetPendingName has to come before
      // AskOverwrite.
      question->SetQuestionName(pendingName_);
      form = question_ = question;
      break;
    }
    case 9:
      // No loader is attached: the view says at once that there is nothing to load.
      form = externalLoad_ = new LoadFavoritesFromExternalScreen(host_, countries_, &entry_);
      break;
    default:
      break;
  }
  // Areas 2, 7 and 10 have no screen class of their own and get a plain form.
  if (form == nullptr) form = new ScreenForm();
  SkinForm* opened = DestinationForms::OpenForm(host_, name, form, rect, this);
  if (opened == nullptr) {
    // The form was deleted: forget it.
    if (type == 1) saveScreen_ = nullptr;
    if (type == 4 || type == 6) favourites_ = nullptr;
    if (type == 5) recent_ = nullptr;
    if (type == 8) question_ = nullptr;
    if (type == 9) externalLoad_ = nullptr;
  }
  // A failed open stores null here, so the pointer of an earlier area form does not linger.
  if (IsTrackedArea(type)) areaForm_ = opened;
  return opened;
}

void ListMaintenance::DestroyArea(int type, SkinForm* form) {
  const char* name = AreaName(type);
  if (name == nullptr || form == nullptr) return;
  // The pointers are compared with the form rather than chosen by type: closing an older form
  // leaves the pointer to a newer one of the same class alone. They are cleared before Close,
  // after which the form must not be used.
  if (form == saveScreen_) saveScreen_ = nullptr;
  if (form == favourites_) favourites_ = nullptr;
  if (form == recent_) recent_ = nullptr;
  if (form == question_) question_ = nullptr;
  if (form == externalLoad_) externalLoad_ = nullptr;
  if (IsTrackedArea(type) && form == areaForm_) areaForm_ = nullptr;
  DestinationForms::Close(host_, name, form);
}

SkinForm* ListMaintenance::CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) {
  return textEntry_.OpenKeyboardArea(request, rect);
}

void ListMaintenance::DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) {
  textEntry_.CloseKeyboardArea(request, form);
  // Action 12 opens the keyboard without a save screen, so the closing keyboard is the point at
  // which the entry is saved. Action 1 switches this off, because there the save screen has its
  // own buttons.
  if (saveOnKeyboardClose_) entry_.Save();
}

// ---- Messages and actions.

bool ListMaintenance::HandleMessage(SkinElement* element, SkinMessage* message) {
  // The result is false for handled taps as well.
  if (element == nullptr || message == nullptr || message->type != SkinMessage::kTapAction) return false;
  const int id = element->GetId();
  if (id != kSaveButton && id != kCancelButton) return false;
  if (id == kSaveButton) {
    // A name that another favourite has is not overwritten without asking.
    const std::string shown = saveScreen_ != nullptr ? saveScreen_->GetShownName() : entry_.GetName();
    // An emptied name field becomes "?", so the entry does not get an empty name.
    entry_.SetName(shown.empty() ? "?" : shown);
    // A favourite loaded as "Home" and still called "Home" passes without a question. Changed to
    // "Work" while a "Work" is stored, it stops here with saving still inhibited until the
    // question is answered.
    if (!entry_.IsLoadedName(entry_.GetName()) && entry_.NameExists()) {
      SetPendingName(entry_.GetName().c_str());
      AskOverwrite();
      return false;
    }
    // Nothing is saved at this point: the button only lifts the inhibition before the save screen
    // is left.
    entry_.SetSaveInhibited(false);
  } else {
    entry_.SetSaveInhibited(true);
  }
  LeaveSaveScreen();
  return false;
}

void ListMaintenance::LeaveSaveScreen() {
  // The overwrite question shows the save menu too: leaving by it answers the question.
  if (overlay_.priority != 0) ClearOverlay();
  // OpenSaveScreen sets -1 for a caller outside this unit, so the destination unit comes back;
  // otherwise the value is the list area to reopen.
  if (entry_.GetReturnArea() == -1) {
    if (screenManager_ != nullptr) screenManager_->Activate(destination_, false, false);
  } else {
    SetMenuAndArea(-1, entry_.GetReturnArea());
  }
}

bool ListMaintenance::OnAction(const char* action, SkinElement*) {
  if (action == nullptr) return false;
  // The leading number of the text selects the case. Text without a number reads as 0 and leads to
  // the main maintenance area; unknown numbers count as handled.
  switch (std::atoi(action)) {
    case 0:
      entry_.SetRenameMode(false);
      SetMenuAndArea(-1, 2);
      if (screenManager_ != nullptr) screenManager_->Activate(this, false, true);
      return true;
    case 1: {
      PositionRecord fix;
      {
        // The position thread writes lastFix_ under the same lock. Copying it keeps the lock short
        // and gives the rest of the action one consistent fix.
        LockGuard hold(positionLock_);
        fix = lastFix_;
      }
      DestinationRecord record;
      // Without a valid fix the action is refused before the entry or the screen changes.
      if (!PositionRecordFavourite(fix, record)) return false;
      SetSaveRecord(record);
      entry_.SetTitle(FavouriteEntry::kSavePositionTitle);
      saveOnKeyboardClose_ = false;
      SetMenuAndArea(0, 1);
      return true;
    }
    case 2:
      SetMenuAndArea(-1, 4);
      return true;
    case 3:
      entry_.SetListSelection(0);
      entry_.SetRenameMode(true);
      SetMenuAndArea(-1, 6);
      return true;
    case 4:
      SetMenuAndArea(-1, 5);
      return true;
    case 5:
      SetMenuAndArea(-1, 7);
      return true;
    case 8:
      if (favourites_ != nullptr && favourites_->GetList() != nullptr) {
        DestinationRecord record;
        favourites_->ReadEntryAt(favourites_->GetList()->GetSelectedIndex(), record);
        // The record is loaded as a stored favourite, not as a new one, so saving it under its
        // unchanged name raises no question.
        SetSaveFavourite(record);
        entry_.SetTitle(FavouriteEntry::kEditTitle);
        SetMenuAndArea(0, 1);
      }
      return true;
    case 9:
      if (favourites_ != nullptr && favourites_->GetList() != nullptr) {
        favourites_->RemoveSelected(favourites_->GetList()->GetSelectedIndex());
      }
      return true;
    case 10:
      if (recent_ != nullptr && recent_->GetList() != nullptr) recent_->RemoveSelected(recent_->GetList()->GetSelectedIndex());
      return true;
    case 11: {
      // Area 7 is a plain form without a store, so the action opens one for itself. If that fails
      // nothing is deleted, and the main area is shown all the same.
      RecentDestinationsDatabase store(countries_);
      if (store.Open()) {
        store.DeleteAll();
        store.Close();
      }
      SetMenuAndArea(-1, 2);
      return true;
    }
    case 12: {
      // This fix comes from the position manager, not from lastFix_, so the position lock is not
      // taken.
      const PositionRecord fix = positions_ != nullptr ? positions_->GetLastValidPosition() : PositionRecord();
      DestinationRecord record;
      if (!PositionRecordFavourite(fix, record)) return false;
      SetSaveRecord(record);
      entry_.SetTitle(FavouriteEntry::kSavePositionTitle);
      saveOnKeyboardClose_ = true;
      OpenKeyboard("5,AlphaBig,saveDest,904", "5,PhoneAlphaBig,saveDest,904.phonekeyboard,PhoneInputKeyboard");
      return true;
    }
    case 13:
      ConfirmOverwrite();
      return true;
    case 14:
      EnterAnotherName();
      return true;
    case 15:
      entry_.SetRenameMode(false);
      SetMenuAndArea(0, 9);
      if (screenManager_ != nullptr) screenManager_->Activate(this, false, false);
      return true;
    case 16:
      entry_.SetRenameMode(false);
      if (screenManager_ != nullptr) screenManager_->Activate(destination_, false, false);
      return true;
    case 17:
      entry_.SetRenameMode(false);
      SetMenuAndArea(0, 10);
      if (screenManager_ != nullptr) screenManager_->Activate(this, false, false);
      return true;
    default:
      return true;
  }
}

// Saves with force, so the name is not checked again.
void ListMaintenance::ConfirmOverwrite() {
  // The name the question asked about: the save screen, closed for the question, has put the name
  // it showed back into the entry. In rename mode the save puts the favourite in the place of the
  // one of its old name and removes the other one of the new name; the old one is not deleted
  // before, or a failed save would lose it.
  const std::string name = pendingName_.empty() ? entry_.GetName() : pendingName_;
  SaveWithName(name.c_str(), true);
  entry_.SetRenameMode(true);
  // If another unit is on screen, its view is left as it is and only the overlay is removed.
  if (IsCurrent()) SetMenuAndArea(-1, 6);
  ClearOverlay();
}

// Removes the question first, then opens a keyboard addressed to the unit on screen: the leading
// number is 5 for this unit, 1 when the destination unit is current and 3 otherwise.
void ListMaintenance::EnterAnotherName() {
  ClearOverlay();
  if (IsCurrent()) {
    SetMenuAndArea(-1, 6);
    OpenKeyboard("5,AlphaBig,saveDest,906", "5,PhoneAlphaBig,saveDest,906.phonekeyboard,PhoneInputKeyboard");
  } else if (screenManager_ != nullptr && destination_ != nullptr && screenManager_->GetCurrentScreen() == destination_) {
    OpenKeyboard("1,AlphaBig,retrySaveDest,906", "1,PhoneAlphaBig,retrySaveDest,906.phonekeyboard,PhoneInputKeyboard");
  } else {
    OpenKeyboard("3,AlphaBig,retrySaveDest,904", "3,PhoneAlphaBig,retrySaveDest,904.phonekeyboard,PhoneInputKeyboard");
  }
}

// Any value other than "standardkeyboard" selects the phone layout. Missing settings keep the
// default and so the standard one.
bool ListMaintenance::PhoneKeyboard() const {
  std::u16string keyboard = u"standardkeyboard";
  if (settings_ != nullptr) settings_->ReadString(u"CommonSettings", u"Keyboard", keyboard, u"standardkeyboard");
  return keyboard != u"standardkeyboard";
}

// Callers pass both variants of the request, and the setting decides at each opening. Without a
// skin manager nothing happens.
void ListMaintenance::OpenKeyboard(const char* standard, const char* phone) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("OpenKeyboard", PhoneKeyboard() ? phone : standard, nullptr);
}

// Builds a favourite from a fix and proposes a name from the current time. It returns false, with
// the record untouched, unless the fix is valid.
bool ListMaintenance::PositionRecordFavourite(const PositionRecord& fix, DestinationRecord& record) const {
  if (fix.fixStatus != PositionRecord::kValidFix) return false;
  record.latitude = fix.latitude;
  record.longitude = fix.longitude;
  // This differs from kReceivedGeocodeType, which is 2, so an import that clears its earlier
  // favourites by that type leaves saved positions alone.
  record.geocodeType = 1;
  CalendarTime now;
  if (clock_) {
    now = clock_();
  } else {
    now.SetToLocalNow();
  }
  record.SetName(SavePositionInput::ProposedName(now).c_str());
  return true;
}

// ---- Operations for other units.

void ListMaintenance::SetSaveRecord(const DestinationRecord& record) {
  // The favourite keeps its own name (a position's is its date and time) until the user gives it
  // another.
  entry_.SetDestination(record);
  entry_.SetSaveInhibited(true);
}

void ListMaintenance::SetSaveFavourite(const DestinationRecord& record) {
  // Loading, unlike SetDestination, marks the name as the favourite's own, which IsLoadedName
  // checks later.
  entry_.LoadFavourite(record);
  entry_.SetSaveInhibited(true);
}

void ListMaintenance::OpenSaveScreen() {
  entry_.SetRenameMode(false);
  entry_.SetReturnArea(-1);
  SetMenuAndArea(0, 1);
}

// Does not ask whether the name exists; callers that need that check use SaveWithName without
// force.
bool ListMaintenance::SaveRecordNow(const DestinationRecord& record) {
  entry_.SetDestination(record);
  entry_.SetSaveInhibited(false);
  const bool saved = entry_.Save();
  entry_.SetSaveInhibited(true);
  return saved;
}

ListMaintenance::SaveResult ListMaintenance::SaveWithName(const char* name, bool force) {
  if (name == nullptr) return SaveResult::kNotWritten;
  // The name goes into the entry first because NameExists checks the entry's name. It stays there
  // even when the result is kNameTaken.
  entry_.SetName(name);
  entry_.SetSaveInhibited(false);
  if (!force && !entry_.IsLoadedName(entry_.GetName()) && entry_.NameExists()) {
    entry_.SetSaveInhibited(true);
    return SaveResult::kNameTaken;
  }
  const bool saved = entry_.Save();
  // Inhibiting again keeps a screen or keyboard that closes later from saving the entry a second
  // time.
  entry_.SetSaveInhibited(true);
  return saved ? SaveResult::kSaved : SaveResult::kNotWritten;
}

void ListMaintenance::PrepareSave(const DestinationRecord& record) {
  entry_.SetRenameMode(false);
  entry_.SetDestination(record);
}

void ListMaintenance::SetPendingName(const char* name) {
  // The name is cut to what the question can hold. Null clears it, and ConfirmOverwrite then falls
  // back to the entry's name.
  pendingName_ = name != nullptr ? std::string(name).substr(0, PoiOverrideMessageScreen::kMaxName) : std::string();
}

void ListMaintenance::AskOverwrite() {
  // The overlay is set up first, so that the question's menu and area open in it instead of
  // replacing the view below.
  SetOverlay(kOverwriteOverlay, false);
  SetMenuAndArea(kOverwriteMenu, kOverwriteArea);
}

void ListMaintenance::SaveTypedName(const char* name) {
  if (name == nullptr) return;
  switch (SaveWithName(name, false)) {
    case SaveResult::kSaved:
      // The save screen, when open, shows the name now stored.
      if (host_ != nullptr) {
        if (SkinElement* field = host_->FindElement(DestinationSaveScreen::kFormName, kNameField)) field->SetText(name, true);
      }
      return;
    case SaveResult::kNameTaken:
      SetPendingName(name);
      AskOverwrite();
      return;
    case SaveResult::kNotWritten:
      // Nothing was stored under the name: the screen goes on showing the name it had.
      return;
  }
}
