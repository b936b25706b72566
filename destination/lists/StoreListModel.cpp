/*
 * Connects the remembered list position with screens and stores that come and go. A model creates
 * its screen with a closed store of the model's kind; the screen opens it on load, restores the
 * position and copies it back on selection and unload. Taking or deleting an entry uses a
 * separate, short-lived store, so it works without a screen, from the remembered index alone.
 */
#include "destination/lists/StoreListModel.h"

#include "app/screen/ISkinHost.h"
#include "destination/lists/ListPosition.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/ActionTarget.h"
#include "foundation/String.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

constexpr const char* kNextButton = "NextButton";
constexpr const char* kEditButton = "EditEntryButton";
constexpr const char* kDeleteButton = "DeleteEntryButton";

class RecentDestinationScreen : public StoreListModelScreen {
 public:
  explicit RecentDestinationScreen(StoreListModel& model) : StoreListModelScreen(model, StoreListKind::kRecent) {}
};

class StoredDestinationScreen : public StoreListModelScreen {
 public:
  explicit StoredDestinationScreen(StoreListModel& model) : StoreListModelScreen(model, StoreListKind::kStored) {}
  void OnLoad() override {
    StoreListModelScreen::OnLoad();
    // Restoring writes the remembered values back whatever the list made of them. This copy makes
    // the model follow the position the list really has; with an empty store it changes nothing.
    CopyPositionToModel();
  }

 protected:
  void DisableEmptyButtons() override {
    StoreListModelScreen::DisableEmptyButtons();
    for (const char* name : {kEditButton, kDeleteButton}) {
      if (SkinElement* button = FindNamed(name)) button->Disable(true);
    }
  }
};

}  // namespace

// ---- Model.

StoreListModel::~StoreListModel() = default;

SkinForm* StoreListModel::CreateForm(int, const AreaRect& rect) {
  StoreListScreen* screen = MakeScreen();
  if (host_ == nullptr || !host_->OpenForm(areaName_, screen, &rect, screen, nullptr, nullptr, 1)) {
    // The host did not take the form, so it is still owned here; screen_ is set only after
    // success.
    delete screen;
    return nullptr;
  }
  screen_ = screen;
  return screen;
}

void StoreListModel::DestroyForm(int, SkinForm* form) {
  if (form == nullptr) return;
  if (host_ != nullptr) host_->CloseForm(areaName_, 0);
  if (form == screen_) screen_ = nullptr;
  delete form;
}

bool StoreListModel::FillRecord(DestinationRecord& record) {
  if (selected < 0) return false;
  std::unique_ptr<DestinationRecordDatabase> store = MakeStore();
  if (!store->Open()) return false;
  // The cursor is placed on the selected index and the next read delivers that entry. A failure of
  // either still passes through Close.
  const bool read = store->SetCursor(selected) && store->ReadNext(record);
  store->Close();
  return read;
}

std::unique_ptr<DestinationRecordDatabase> RecentListModel::MakeStore() const {
  return std::make_unique<RecentDestinationsDatabase>(countries_);
}

StoreListScreen* RecentListModel::MakeScreen() { return new RecentDestinationScreen(*this); }

std::unique_ptr<DestinationRecordDatabase> StoredListModel::MakeStore() const {
  return std::make_unique<SavedDestinationsDatabase>(countries_);
}

StoreListScreen* StoredListModel::MakeScreen() { return new StoredDestinationScreen(*this); }

void StoredListModel::LoadSelectedForController() {
  if (controller_ == nullptr || selected < 0) return;
  SavedDestinationsDatabase store(countries_);
  store.Open();
  // A failed read must not leave the entry of an earlier call behind, because DeleteLoadedEntry
  // goes by this record.
  record_.Clear();
  const bool read = store.SetCursor(selected) && store.ReadNext(record_);
  store.Close();
  // An empty list has no entry to ask about: the question would name none and delete nothing.
  if (read) controller_->OnAction(kDeleteStateAction, nullptr);
}

// Works by name and not by index, so a selection moved since LoadSelectedForController does not
// change which favourite is meant. That method has to have filled the record first.
void StoredListModel::DeleteLoadedEntry() {
  SavedDestinationsDatabase store(countries_);
  if (!store.Open()) return;
  String name;
  name.AssignNarrow(record_.GetName());
  store.DeleteByName(name);
  store.Close();
}

// ---- Screen.

StoreListModelScreen::StoreListModelScreen(StoreListModel& model, StoreListKind kind)
    : StoreListScreen(model.MakeStore(), kind), model_(model) {}

void StoreListModelScreen::OnLoad() {
  StoreListScreen::OnLoad();
  OpenStore();
  // The store has to be open by now, as the list asks this screen for its rows while the position
  // is being restored.
  if (list_ != nullptr) RestoreListPosition(*list_, this, model_.firstVisible, model_.selected);
  if (GetEntryCount() == 0) DisableEmptyButtons();
}

void StoreListModelScreen::OnUnload() {
  // Must come before CloseStore: a closed store counts 0 entries, and the copy would then be
  // skipped without notice.
  CopyPositionToModel();
  CloseStore();
  list_ = nullptr;
  StoreListScreen::OnUnload();
}

void StoreListModelScreen::DisableEmptyButtons() {
  if (SkinElement* next = FindNamed(kNextButton)) next->Disable(true);
}

void StoreListModelScreen::CopyPositionToModel() {
  // With no entries the list has no position worth keeping, so the model's values stay.
  if (list_ == nullptr || GetEntryCount() == 0) return;
  model_.selected = list_->GetSelectedIndex();
  model_.firstVisible = list_->GetFirstVisible();
}

bool StoreListModelScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element != nullptr && message != nullptr && message->type == SkinMessage::kSelection &&
      element->GetId() == kListId) {
    CopyPositionToModel();
  }
  return false;
}
