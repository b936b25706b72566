/*
 * Shows the tour plan as list rows and turns the move and delete commands into changes of the
 * model. OnLoad drops elements without coordinates, finds the controls by name and registers the
 * form as the list's data provider; row texts then come from EntryText. A command takes the
 * selected row, changes the model and reloads the list, so that rows and selection match the plan.
 * Without a list the commands do nothing.
 */
#include "destination/tourplan/TourPlanList.h"

#include <algorithm>
#include <string>

#include "app/frame/PositionManager.h"
#include "destination/screens/AddressArguments.h"
#include "destination/tourplan/TourPlanModel.h"
#include "skin/ListBox.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

namespace {

constexpr int kEntryTextBytes = 1024;
constexpr int kStreetLineLimit = 49;

}  // namespace

void TourPlanList::OnLoad() {
  SkinForm::OnLoad();
  model_.RemoveInvalidElements();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  startButton_ = root != nullptr ? root->FindChildByName("StartRouteCalculationButton") : nullptr;
  if (startButton_ != nullptr) {
    // Elements without coordinates are gone by now, so the button hides when fewer than two
    // elements are left.
    if (model_.AllDestinationsValid()) {
      startButton_->Show(true);
    } else {
      startButton_->Hide(true);
    }
  }
  list_ = root != nullptr ? dynamic_cast<ListBox*>(root->FindChildByName("TourPlanList")) : nullptr;
  if (list_ != nullptr) {
    list_->SetDataProvider(this);
    list_->Refresh();
  }
  // An empty plan has no start to ask about and leaves the frozen state as it was.
  if (controller_ != nullptr && positions_ != nullptr && model_.GetLastIndex() >= 0) {
    positions_->SetFrozen(model_.IsDummy(0));
  }
}

int TourPlanList::GetEntryCount() { return model_.GetLastIndex() + 1; }

int TourPlanList::GetEntries(int first, int count, std::vector<std::string>& texts) {
  // Clips the request to the rows there are: in a plan of four, first -2 and count 5 append rows 0
  // to 2 and return 3.
  const int end = std::min(first + count, GetEntryCount());
  int appended = 0;
  for (int index = std::max(first, 0); index < end; ++index, ++appended) texts.push_back(EntryText(index));
  return appended;
}

bool TourPlanList::GetEntryText(int index, std::string& text) {
  if (index < 0 || index >= GetEntryCount()) return false;
  text = EntryText(index);
  return true;
}

std::string TourPlanList::EntryText(int index) {
  SkinElement* root = GetRootContainer();
  if (index == 0 && model_.IsDummy(0)) {
    const char* position = root != nullptr ? root->GetTextById(kPositionText) : nullptr;
    return std::string("0#") + (position != nullptr ? position : "");
  }
  const DestinationRecord* element = model_.GetElement(index);
  if (element == nullptr) return std::string();
  AddressArguments::Options options;
  options.streetLineLimit = kStreetLineLimit;
  AddressArguments arguments(*element, options);
  // A plan of five is numbered 0, 1, 2, 3, 16; a lone entry keeps 0.
  const std::string number = std::to_string(index == model_.GetLastIndex() && index > 0 ? kLastEntryNumber : index);
  arguments.Set(8, "");
  arguments.Set(9, "");
  arguments.Set(11, number.c_str());
  arguments.Set(1, "");
  char text[kEntryTextBytes] = {};
  if (!FormatAddress(root, *element, arguments, kDefaultTemplate, text, sizeof text)) return std::string();
  return text;
}

void TourPlanList::SelectAndReload(int index) {
  list_->Select(index, true);
  list_->Refresh();
  list_->Invalidate();
}

void TourPlanList::MoveSelectedUp() {
  if (list_ == nullptr) return;
  const int selected = list_->GetSelected();
  // Row 1 may not move up, as it would change places with the start; row 0 is refused by MoveUp
  // itself.
  if (selected == 1 || !model_.MoveUp(selected)) return;
  SelectAndReload(selected - 1);
}

void TourPlanList::MoveSelectedDown() {
  if (list_ == nullptr) return;
  const int selected = list_->GetSelected();
  if (selected == 0 || !model_.MoveDown(selected)) return;
  SelectAndReload(selected + 1);
}

void TourPlanList::DeleteSelected() {
  if (list_ == nullptr) return;
  const int selected = list_->GetSelected();
  if (selected < 0) return;
  // The last entry hands its selection to the one above before it goes.
  const int kept = selected == GetEntryCount() - 1 && selected > 0 ? selected - 1 : selected;
  if (kept != selected) list_->Select(kept, true);
  // The start is not removed but becomes the position placeholder. Otherwise the row is erased: of
  // four rows, deleting row 1 leaves the former row 2 selected at index 1, and deleting row 3
  // selects row 2.
  if (selected == 0) {
    model_.SetAsPosition(0);
  } else {
    model_.RemoveElement(selected);
  }
  list_->Refresh();
  // The reload lays the page out anew; the selection stays where it was put.
  list_->Select(kept, true);
  list_->Invalidate();
}

void TourPlanList::Refresh() {
  if (list_ == nullptr) return;
  list_->Refresh();
  list_->Invalidate();
}
