/*
 * Brings destinations from a loader's thread into the favourites. The listener methods only
 * collect data under the shared lock and post user events; OnUserEvent then does the visible and
 * storing work. A successful end deletes the favourites of the previous import, and the store
 * event saves the received ones under free names. The loader therefore has to report its end
 * before it asks for storing, or the deletion could hit what was just stored.
 */
#include "destination/favourites/LoadFavoritesFromExternalScreen.h"

#include <string>

#include "app/screen/ISkinHost.h"
#include "destination/favourites/FavouriteEntry.h"
#include "destination/favourites/SingleConversionText.h"
#include "foundation/CriticalSection.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"

namespace {

// The suffix that tells apart an imported favourite whose name is taken.
std::string Candidate(const std::string& base, int number) {
  // Number 0 is the plain name, cut to the limit. With a limit of 10, for example, "Restaurant"
  // and number 1 would give "Restaur(1)": seven characters of the base and three of the suffix.
  if (number == 0) return base.substr(0, FavouriteEntry::kMaxNameLength);
  const std::string suffix = "(" + std::to_string(number) + ")";
  // The base gives way to the suffix: cut after it, "Name(1)" and "Name" would be the same name.
  const std::size_t room = FavouriteEntry::kMaxNameLength > suffix.size() ? FavouriteEntry::kMaxNameLength - suffix.size() : 0;
  return base.substr(0, room) + suffix;
}

}  // namespace

CriticalSection& LoadFavoritesFromExternalScreen::Lock() {
  // Built on first use, before any loader runs, and kept for the program's life.
  static CriticalSection* lock = new CriticalSection();
  return *lock;
}

LoadFavoritesFromExternalScreen::~LoadFavoritesFromExternalScreen() = default;

SkinElement* LoadFavoritesFromExternalScreen::Find(int id) {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

void LoadFavoritesFromExternalScreen::SetStatus(const std::string& text) {
  if (status_ != nullptr) status_->SetText(text.c_str(), true);
}

void LoadFavoritesFromExternalScreen::HideProgress() {
  if (SkinElement* progress = Find(kProgressElement)) progress->Hide(true);
}

void LoadFavoritesFromExternalScreen::OnLoad() {
  ScreenForm::OnLoad();
  status_ = Find(kStatusElement);
  // Without a status element the import is not even started.
  if (status_ == nullptr) return;
  const char* text = nullptr;
  if (loader_ != nullptr && loader_->StartImport(this, countries_)) {
    text = host_ != nullptr ? host_->GetSkinText(kLoadingText) : nullptr;
  } else {
    text = host_ != nullptr ? host_->GetSkinText(kNothingToLoadText) : nullptr;
    HideProgress();
  }
  if (text != nullptr) SetStatus(text);
}

void LoadFavoritesFromExternalScreen::OnUnload() {
  ScreenForm::OnUnload();
  // Once this returns the loader makes no more calls, so the view can go away without a thread
  // still using it.
  if (loader_ != nullptr) loader_->StopImport();
  // Events still queued find null here and leave the display alone.
  status_ = nullptr;
}

void LoadFavoritesFromExternalScreen::Post(std::int32_t code) {
  auto* event = new SEV_USER;
  event->first = code;
  PostEvent(event);
}

// Runs on the loader's thread; the list takes a copy, so the loader may reuse its record.
void LoadFavoritesFromExternalScreen::AddDestination(const DestinationRecord& record) {
  LockGuard hold(&Lock());
  received_.AddCopy(record);
}

void LoadFavoritesFromExternalScreen::ImportFinished(std::int32_t status) {
  {
    LockGuard hold(&Lock());
    // The status is stored before the event is posted, so ShowResult finds it in place.
    importStatus_ = status;
  }
  Post(kFinishedEvent);
}

void LoadFavoritesFromExternalScreen::StoreReceived() { Post(kStoreEvent); }

void LoadFavoritesFromExternalScreen::OnUserEvent(SEV_USER* event) {
  if (event == nullptr) return;
  if (event->first == kFinishedEvent) ShowResult();
  if (event->first == kStoreEvent) StoreReceivedDestinations();
}

int LoadFavoritesFromExternalScreen::StatusTextId(std::int32_t status) {
  switch (status) {
    case 1: return 20805;
    case 2: return 20804;
    case 4: return 20806;
    case 7: return 20807;
    default: return kNothingToLoadText;
  }
}

void LoadFavoritesFromExternalScreen::ShowResult() {
  std::int32_t status = 0;
  {
    LockGuard hold(&Lock());
    status = importStatus_;
  }
  if (status == 0) {
    // The old imports go even when the view has no status element to report to.
    if (entry_ != nullptr) entry_->DeleteByGeocodeType(kReceivedGeocodeType);
    if (status_ != nullptr) {
      HideProgress();
      if (const char* text = host_ != nullptr ? host_->GetSkinText(kLoadedText) : nullptr) SetStatus(text);
    }
    return;
  }
  if (status_ == nullptr) return;
  HideProgress();
  // A missing text leaves the status as it is.
  if (const char* format = host_ != nullptr ? host_->GetSkinText(StatusTextId(status)) : nullptr) {
    SetStatus(FormatOneNumber(format, status, kMaxStatusText));
  }
}

void LoadFavoritesFromExternalScreen::StoreReceivedDestinations() {
  // The lock is held for the whole run, so a loader that adds a destination meanwhile waits until
  // the list has been emptied.
  LockGuard hold(&Lock());
  for (int i = 0; entry_ != nullptr && i < received_.GetCount(); ++i) {
    DestinationRecord& destination = *received_.GetAt(i);
    // This replaces the entry's whole destination, so it has to come before the candidate names
    // are set.
    entry_->SetDestination(destination);
    const std::string base = destination.GetName();
    std::string name = Candidate(base, 0);
    // If "Home" and "Home(1)" are stored, the loop tries both, then finds "Home(2)" free.
    // Favourites saved earlier in this run count too.
    for (int number = 1;; ++number) {
      // Each candidate is tried as the entry's name: that is the name the save stores.
      entry_->SetName(name);
      if (!entry_->NameExists()) break;
      name = Candidate(base, number);
    }
    destination.SetName(name.c_str());
    entry_->GetRecord().SetName(name.c_str());
    entry_->SetSaveInhibited(false);
    entry_->Save();
    entry_->SetSaveInhibited(true);
  }
  // Emptied even without an entry to save to, so a second store event does not store the same
  // destinations again.
  received_.RemoveAll();
}

int LoadFavoritesFromExternalScreen::GetReceivedCount() {
  LockGuard hold(&Lock());
  return received_.GetCount();
}
