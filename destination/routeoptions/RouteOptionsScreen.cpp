/*
 * Shows the route options in whatever controls the skin offers and writes the user's choices back.
 * OnLoad reads the settings into the options and the options into the controls; OnUnload writes
 * the options to the settings. Toggles and radio buttons change the options at once in
 * HandleMessage, while drop-downs are read back as a whole by ApplyDropDowns after each message.
 * Until loaded_ is set, messages caused by the loading itself do not reach that step. The options
 * are read and changed under their lock, which these methods take in a nested way.
 */
#include "destination/routeoptions/RouteOptionsScreen.h"

#include <cstring>

#include "app/SettingsAccess.h"
#include "app/frame/AppComponents.h"
#include "destination/routeoptions/RouteOptionsSettings.h"
#include "engine/Lockable.h"
#include "foundation/MapNameText.h"
#include "foundation/SkinManager.h"
#include "routing/DestinationRecord.h"
#include "routing/RouteOptions.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"

namespace {

constexpr int kClick = SkinMessage::kTapAction;
constexpr int kState0 = SkinMessage::kFirstStateAction;  // clicked in state 0
constexpr int kState1 = kState0 + 1;
constexpr int kState2 = kState0 + 2;

// The navigation modes in the order of the mode drop-down.
constexpr std::int32_t kModeByIndex[] = {RouteOptions::kCar, RouteOptions::kBicycle, RouteOptions::kPedestrian,
                                         RouteOptions::kMotorcycle};
// Must stay the position of kMotorcycle in the table above, as the road class rule goes by this
// index.
constexpr int kMotorbikeIndex = 3;

// A mode missing from the table counts as index 0, car.
int ModeIndex(std::int32_t mode) {
  for (int i = 0; i < 4; ++i) {
    if (kModeByIndex[i] == mode) return i;
  }
  return 0;
}

// The states of the three-state mode button, in the same order: 0 car (or motorbike), 1 bicycle,
// 2 pedestrian. A click moves to the next state and sets that state's mode.
int ModeButtonState(std::int32_t mode) {
  if (mode == RouteOptions::kPedestrian) return 2;
  if (mode == RouteOptions::kBicycle) return 1;
  return 0;
}
constexpr std::int32_t kModeByButtonState[] = {RouteOptions::kCar, RouteOptions::kBicycle, RouteOptions::kPedestrian};

// Tells whether the value really changed, so that callers mark the options as changed only then.
template <class T>
bool Replace(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Never null: a missing manager or text gives an empty string.
const char* SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  return text != nullptr ? text : "";
}

// The separator with every line break, written as a backslash sequence or as a control character,
// turned into one blank: the destination stays one line.
std::string OneLine(const char* text) {
  std::string line;
  for (const char* c = text; c != nullptr && *c != 0; ++c) {
    // A backslash and its letter are two characters for one blank, hence the extra step. At the
    // end of the text c[1] is the terminating zero, so the look ahead stays inside the string.
    if (c[0] == '\\' && (c[1] == 'n' || c[1] == 'r')) {
      line += ' ';
      ++c;
    } else if (*c == '\n' || *c == '\r') {
      line += ' ';
    } else {
      line += *c;
    }
  }
  return line;
}

}  // namespace

// Holds the options' lock (none when the options have no lock).
class RouteOptionsScreen::OptionsLock {
 public:
  // OnLoad holds this lock while ReadSettings and the messages passed to HandleMessage take it
  // again, so it must allow nesting on one thread.
  explicit OptionsLock(RouteOptions* options) : lock_(options != nullptr ? options->lock : nullptr) {
    if (lock_ != nullptr) lock_->Lock();
  }
  ~OptionsLock() {
    if (lock_ != nullptr) lock_->Unlock();
  }
  // A copy would unlock a second time.
  OptionsLock(const OptionsLock&) = delete;
  OptionsLock& operator=(const OptionsLock&) = delete;

 private:
  Lockable* lock_;
};

// Tries the forms in order: home, name with city for a destination not found as an address, street
// with city, then a single text. With the separator ", " the street "Main Street" and the city
// "Springfield" give "Main Street, Springfield".
std::string RouteOptionsScreen::DestinationLine(const DestinationRecord& destination, const char* separator,
                                                const char* homeText, const char* noneText) {
  const std::string between = OneLine(separator);
  // Compared before any conversion, as the marker is no name from the map. The city must not be
  // null here.
  if (std::strcmp(destination.GetCity(), kHomeCity) == 0) return homeText != nullptr ? homeText : "";
  // The record's texts are the map's names, shown in the screen's code page.
  const std::string city = ScreenTextOfMapName(destination.GetCity());
  const std::string name = ScreenTextOfMapName(destination.GetName());
  const std::string street = ScreenTextOfMapName(destination.GetStreet());
  if (destination.poiSearchType != DestinationRecord::kSearchAddress && !name.empty()) {
    return city.empty() ? name : name + between + city;
  }
  if (!street.empty() && !city.empty()) return street + between + city;
  // Reached when street or city is missing. A street alone is not shown: with no city and the zip
  // "12345" the line is "12345".
  for (const std::string& text : {city, ScreenTextOfMapName(destination.GetZip()), name}) {
    if (!text.empty()) return text;
  }
  return noneText != nullptr ? noneText : "";
}

// Null means that the skin has no such control, which is a normal case; callers then try another
// control or skip the option.
SkinElement* RouteOptionsScreen::Find(int id) const {
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  return root != nullptr ? root->FindChildById(id) : nullptr;
}

SkinElement* RouteOptionsScreen::Find(const char* name) const {
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

DropDown* RouteOptionsScreen::FindDropDown(int id) const { return dynamic_cast<DropDown*>(Find(id)); }

// Gives -1 for a missing drop-down or list, so callers need only test for a negative index.
int RouteOptionsScreen::Selected(DropDown* dropDown) {
  ListBox* list = dropDown != nullptr ? dropDown->GetList() : nullptr;
  return list != nullptr ? list->GetSelected() : -1;
}

// Index 7 in a list of 5 entries selects entry 4; an empty list is left alone.
void RouteOptionsScreen::Select(DropDown* dropDown, int index) {
  ListBox* list = dropDown != nullptr ? dropDown->GetList() : nullptr;
  if (list == nullptr) return;
  const int count = list->GetEntryCount();
  if (count <= 0) return;
  // An option the list has no entry for shows the last one.
  list->Select(index < count ? index : count - 1, true);
  dropDown->Refresh(true);
}

// Runs the handler directly, as if the element had sent the message, before the next statement of
// the caller.
void RouteOptionsScreen::Pass(SkinElement* element, int type) {
  SkinMessage message(type);
  HandleMessage(element, &message);
}

void RouteOptionsScreen::SetToggleState(SkinElement* element, int state) {
  if (auto* button = dynamic_cast<NStateButton*>(element)) button->SetState(state, true);
}

// Sends the click that stands for the wanted value and then sets the state such a click leaves
// behind. With stateWhenOn34 0, an option that is on passes message 34 and ends in state 0; one
// that is off passes 33 and ends in state 1. A plain flag already has the value passed, so loading
// it marks no change.
void RouteOptionsScreen::LoadToggle(SkinElement* toggle, bool onMessage34, int stateWhenOn34) {
  Pass(toggle, onMessage34 ? kState1 : kState0);
  SetToggleState(toggle, onMessage34 ? stateWhenOn34 : 1 - stateWhenOn34);
}

bool RouteOptionsScreen::TrafficAvailable() { return tmc_ != nullptr && tmc_->IsTrafficAvailable(); }

// Called with the options' lock held.
void RouteOptionsScreen::MarkChanged() { options_->changed = true; }

void RouteOptionsScreen::OnLoad() {
  // Stays false during the load, so that half-filled drop-downs cannot overwrite the options
  // through HandleMessage.
  loaded_ = false;
  shownInterval_ = shownTrafficMode_ = -1;
  ScreenForm::OnLoad();
  if (options_ == nullptr) return;
  {
    OptionsLock lock(options_);
    ShowDestination();
    // Before LoadControls, so the controls show the stored values.
    ReadSettings();
    LoadControls();
  }
  loaded_ = true;
  UpdateVisibility();
}

void RouteOptionsScreen::ShowDestination() {
  SkinElement* line = Find("DestinationRepeat");
  if (line == nullptr || destination_ == nullptr) return;
  // Text 6021 is the separator, 6020 stands for home and 20090 for a destination with nothing to
  // show.
  line->SetText(DestinationLine(*destination_, SkinText(6021), SkinText(6020), SkinText(20090)).c_str(), true);
}

// Each option goes to its drop-down, else to its toggle. If the skin has neither, most options get
// a fixed value, so no setting stays in force that the user can neither see nor change here. The
// caller holds the lock and has checked options_.
void RouteOptionsScreen::LoadControls() {
  RouteOptions& o = *options_;
  // Toll roads.
  if (DropDown* toll = FindDropDown(kTollDropDown)) {
    // Entry 0 allows and entry 1 avoids, as for ferries and road class 0; ApplyDropDowns reads
    // them back with index == 0.
    Select(toll, o.useTollRoads ? 0 : 1);
  } else if (SkinElement* toggle = Find("OmitTollRoadsCheckBox")) {
    // Message 33 allows them and leaves the box in state 1.
    Pass(toggle, o.useTollRoads ? kState0 : kState1);
    SetToggleState(toggle, o.useTollRoads ? 1 : 0);
  } else if (Replace(o.useTollRoads, true)) {
    MarkChanged();
  }
  // Traffic information: its mode, hidden without reception.
  DropDown* trafficMode = FindDropDown(kTrafficModeDropDown);
  if (trafficMode != nullptr) {
    // Entry 0 is off, entry 1 on with a jam avoidance mode other than 0, entry 2 on with mode 0.
    Select(trafficMode, !o.useTrafficInfo ? 0 : o.trafficJamAvoidanceMode != 0 ? 1 : 2);
    // Read back after Select, which may have cut the index down, so ApplyDropDowns compares with
    // the entry really shown.
    shownTrafficMode_ = Selected(trafficMode);
    if (!TrafficAvailable()) ShowOption(trafficMode, false);
  }
  // Traffic information: its interval, or the check box.
  if (DropDown* interval = FindDropDown(kIntervalDropDown)) {
    // The division rounds down, so a time between two steps shows the lower entry. ApplyDropDowns
    // leaves the exact time alone until another entry is picked.
    Select(interval, o.useTrafficInfo ? o.trafficUpdateTime / kIntervalStep : 0);
    shownInterval_ = Selected(interval);
  } else if (SkinElement* toggle = Find("VInfoCheckBox")) {
    LoadToggle(toggle, o.useTrafficInfo, 0);
  } else if (trafficMode == nullptr || !trafficMode->IsVisible()) {
    o.useTrafficInfo = true;
  }
  // Optimisation.
  if (DropDown* optimisation = FindDropDown(kOptimisationDropDown)) {
    // The first two entries are swapped against the values: entry 0 is value 1 and entry 1 is
    // value 0. ApplyDropDowns maps them back the same way.
    Select(optimisation, o.optimisation == 1 ? 0 : o.optimisation == 0 ? 1 : 2);
  } else if (SkinElement* toggle = Find("ShortestOrFastestPath")) {
    LoadToggle(toggle, o.optimisation != 0, 0);
  } else if (Replace(o.optimisation, static_cast<std::int32_t>(RouteOptions::kFastest))) {
    MarkChanged();
  }
  // Optimisation with traffic information, as three radio buttons.
  auto* fastest = dynamic_cast<RadioButton*>(Find("FastestPath"));
  auto* shortest = dynamic_cast<RadioButton*>(Find("ShortestPath"));
  auto* traffic = dynamic_cast<RadioButton*>(Find("VInfoRadioBox"));
  if (fastest != nullptr && shortest != nullptr && traffic != nullptr) {
    // Traffic information wins over the optimisation. With it on and optimisation 0 the traffic
    // button is chosen, and the handler's case for that button then sets optimisation 1.
    RadioButton* chosen = o.useTrafficInfo ? traffic : o.optimisation != 0 ? fastest : shortest;
    chosen->Select(true);
    Pass(chosen, kClick);
  }
  // The corridors of the online service.
  if (SkinElement* toggle = Find("RequestKorridorInfo")) {
    LoadToggle(toggle, o.useCorridor, 0);
  } else if (Replace(o.useCorridor, true)) {
    MarkChanged();
  }
  if (SkinElement* toggle = Find("RequestKorridorInfoAbroad")) {
    LoadToggle(toggle, o.useCorridorAbroad, 0);
  } else if (Replace(o.useCorridorAbroad, false)) {
    MarkChanged();
  }
  // Ferries.
  if (DropDown* ferries = FindDropDown(kFerriesDropDown)) {
    Select(ferries, o.useFerries ? 0 : 1);
  } else if (SkinElement* toggle = Find("Ferries")) {
    LoadToggle(toggle, o.useFerries, 0);
  } else if (Replace(o.useFerries, true)) {
    MarkChanged();
  }
  // Road class 0.
  if (DropDown* roadClass = FindDropDown(kRoadClassDropDown)) {
    Select(roadClass, o.useRoadClass0 ? 0 : 1);
    // Kept for ApplyModeRule, which puts it back when motorbike is left.
    savedRoadClassIndex_ = Selected(roadClass);
  } else if (SkinElement* toggle = Find("RoadClass0")) {
    LoadToggle(toggle, o.useRoadClass0, 0);
  } else if (Replace(o.useRoadClass0, true)) {
    MarkChanged();
  }
  // The navigation mode: the button before the drop-down.
  if (auto* button = dynamic_cast<NStateButton*>(Find(kModeButton))) {
    button->SetState(ModeButtonState(o.naviMode), true);
  } else if (DropDown* mode = FindDropDown(kModeDropDown)) {
    Select(mode, ModeIndex(o.naviMode));
    naviModeIndex_ = Selected(mode);
    // Loaded as motorbike, the road class shown is not the user's choice for other modes, so
    // leaving motorbike selects entry 0.
    if (naviModeIndex_ == kMotorbikeIndex) savedRoadClassIndex_ = 0;
  } else if (Replace(o.naviMode, static_cast<std::int32_t>(RouteOptions::kCar))) {
    MarkChanged();
  }
}

// The result says whether a toggle or radio button took the message. Drop-downs and the mode
// button do their work without consuming it.
bool RouteOptionsScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || options_ == nullptr) return false;
  const int id = element->GetId();
  const int type = message->type;
  bool consumed = false;
  {
    OptionsLock lock(options_);
    RouteOptions& o = *options_;
    const bool toggled = type == kState0 || type == kState1;
    // Message 34 (clicked in state 1) switches most toggles on.
    const bool on = type == kState1;
    // A toggle's flag: the message is consumed.
    auto setFlag = [&](bool& flag, bool value, bool marks) {
      // Other message types change nothing and stay unconsumed; a click is consumed even if the
      // flag already had the value.
      if (!toggled) return;
      if (Replace(flag, value) && marks) MarkChanged();
      consumed = true;
    };
    switch (id) {
      case kTrafficCheckBox:
        setFlag(o.useTrafficInfo, on, false);
        break;
      case kTollCheckBox:
        // The reverse of the other flags: the click in state 0 allows toll roads.
        setFlag(o.useTollRoads, type == kState0, true);
        break;
      case kOptimisationToggle:
        if (toggled) {
          if (Replace(o.optimisation, on ? 1 : 0)) MarkChanged();
          // The mirror shows the opposite state of the toggle: switched on, the toggle ends in
          // state 0 and the mirror in 1.
          SetToggleState(Find(kOptimisationMirror), on ? 1 : 0);
          element->Invalidate();
          consumed = true;
        }
        break;
      case kOptimisationMirror:
        if (toggled) {
          SkinElement* toggle = Find(kOptimisationToggle);
          if (toggle != nullptr) {
            // A click on the mirror in state 0 becomes message 34 for the toggle, which sets
            // optimisation 1 and the mirror to state 1; the toggle itself is then put in state 0.
            // This call enters HandleMessage again with the lock held.
            Pass(toggle, type == kState0 ? kState1 : kState0);
            SetToggleState(toggle, type == kState0 ? 0 : 1);
          }
          element->Invalidate();
          consumed = true;
        }
        break;
      case kCorridorToggle:
        setFlag(o.useCorridor, on, true);
        break;
      case kAbroadToggle:
        setFlag(o.useCorridorAbroad, on, true);
        break;
      case kFastestRadio:
      case kShortestRadio:
      case kTrafficRadio:
        if (type == kClick) {
          // The traffic button also means the fastest path, so only the shortest one gives 0.
          if (Replace(o.optimisation, id == kShortestRadio ? 0 : 1)) MarkChanged();
          o.useTrafficInfo = id == kTrafficRadio;
          consumed = true;
        }
        break;
      case kFerriesToggle:
        setFlag(o.useFerries, on, true);
        break;
      case kRoadClassToggle:
        setFlag(o.useRoadClass0, on, true);
        break;
      case kModeButton:
        // The state the click left: its mode.
        if (type >= kState0 && type <= kState2) {
          // A click in state 0 gives 1, bicycle; one in state 2 gives 3 % 3 = 0, car.
          const int next = (type - kState0 + 1) % 3;
          if (Replace(o.naviMode, kModeByButtonState[next])) MarkChanged();
        }
        break;
      case kModeList:
        // The drop-down hands its handlers to its list: the load's own selection is no choice.
        if (type == SkinMessage::kSelection && loaded_) {
          // Runs before ApplyDropDowns below, which then reads the road class entry this rule has
          // selected.
          if (auto* list = dynamic_cast<ListBox*>(element)) ApplyModeRule(list->GetSelected());
        }
        break;
      default:
        break;
    }
  }
  // Done for every message, whichever element sent it, because most drop-downs have no case of
  // their own above.
  if (loaded_) {
    ApplyDropDowns();
    UpdateVisibility();
  }
  return consumed;
}

// Ties road class 0 to the mode. From car with entry 0, motorbike selects entry 1 and clears the
// flag; back at car, entry 0 is selected and the flag set again. Modes other than motorbike are
// stored by ApplyDropDowns, and without a road class drop-down only the index is remembered.
void RouteOptionsScreen::ApplyModeRule(int index) {
  DropDown* roadClass = FindDropDown(kRoadClassDropDown);
  if (roadClass != nullptr) {
    RouteOptions& o = *options_;
    if (index == kMotorbikeIndex) {
      // Motorbikes keep off road class 0; the earlier choice comes back when motorbike is left.
      savedRoadClassIndex_ = Selected(roadClass);
      if (Replace(o.naviMode, static_cast<std::int32_t>(RouteOptions::kMotorcycle))) MarkChanged();
      Select(roadClass, 1);
      if (Replace(o.useRoadClass0, false)) MarkChanged();
    } else if (naviModeIndex_ == kMotorbikeIndex) {
      if (savedRoadClassIndex_ >= 0) Select(roadClass, savedRoadClassIndex_);
      if (Replace(o.useRoadClass0, savedRoadClassIndex_ == 0)) MarkChanged();
    }
  }
  naviModeIndex_ = index;
}

// Can run any number of times, since an unchanged selection changes nothing. Hidden drop-downs are
// read too, except the traffic mode, so options hidden for a pedestrian keep their values.
void RouteOptionsScreen::ApplyDropDowns() {
  if (options_ == nullptr) return;
  OptionsLock lock(options_);
  RouteOptions& o = *options_;
  // A drop-down without a selection has nothing to say.
  if (const int index = Selected(FindDropDown(kModeDropDown)); index >= 0) {
    const std::int32_t mode = index < 4 ? kModeByIndex[index] : RouteOptions::kCar;
    if (Replace(o.naviMode, mode)) MarkChanged();
  }
  if (const int index = Selected(FindDropDown(kOptimisationDropDown)); index >= 0) {
    if (Replace(o.optimisation, index == 1 ? 0 : index == 2 ? 2 : 1)) MarkChanged();
  }
  // The index is tested first because TakeChoice records the move. Entry 0 switches traffic
  // information off and stores time 0; the product must fit into 16 bits.
  if (const int index = Selected(FindDropDown(kIntervalDropDown)); index >= 0 && TakeChoice(index, shownInterval_)) {
    o.useTrafficInfo = index != 0;
    o.trafficUpdateTime = static_cast<std::uint16_t>(index * kIntervalStep);
  }
  DropDown* trafficMode = FindDropDown(kTrafficModeDropDown);
  // An index of 0 or more also proves that trafficMode is not null. Coming after the interval,
  // this choice decides useTrafficInfo when both drop-downs were moved.
  if (const int index = Selected(trafficMode);
      index >= 0 && trafficMode->IsVisible() && TakeChoice(index, shownTrafficMode_)) {
    o.useTrafficInfo = index == 1 || index == 2;
    o.trafficJamAvoidanceMode = index == 2 ? 0 : 1;
  }
  if (const int index = Selected(FindDropDown(kTollDropDown)); index >= 0) {
    if (Replace(o.useTollRoads, index == 0)) MarkChanged();
  }
  if (const int index = Selected(FindDropDown(kFerriesDropDown)); index >= 0) {
    if (Replace(o.useFerries, index == 0)) MarkChanged();
  }
  if (const int index = Selected(FindDropDown(kRoadClassDropDown)); index >= 0) {
    if (Replace(o.useRoadClass0, index == 0)) MarkChanged();
  }
}

// Shown at 2, an index of 2 is no choice; 3 is one, and a later return to 2 counts as well. The
// caller's shown index is changed by this.
bool RouteOptionsScreen::TakeChoice(int index, int& shown) {
  if (shown != kChosen && index == shown) return false;
  // Moved once, the drop-down speaks for its option from then on, back to the first index too.
  shown = kChosen;
  return true;
}

void RouteOptionsScreen::UpdateVisibility() {
  if (options_ == nullptr) return;
  // Motorcycle counts as a motor vehicle: only pedestrian and bicycle hide the options below.
  bool motorVehicle = true;
  {
    OptionsLock lock(options_);
    motorVehicle = options_->naviMode != RouteOptions::kPedestrian && options_->naviMode != RouteOptions::kBicycle;
  }
  const bool traffic = TrafficAvailable();
  for (int id : {kOptimisationDropDown, kTollDropDown, kRoadClassDropDown, kIntervalDropDown}) {
    ShowOption(Find(id), motorVehicle);
  }
  ShowOption(Find(kTrafficModeDropDown), motorVehicle && traffic);
  ShowOption(Find("OmitTollRoadsCheckBox"), motorVehicle);
  ShowOption(Find("RoadClass0"), motorVehicle);
}

void RouteOptionsScreen::ShowOption(SkinElement* control, bool visible) {
  if (control == nullptr) return;
  // The row's label goes with its control: a label beside nothing reads as an option without value.
  const char* labelName = control->GetProperty("label");
  SkinElement* label = labelName != nullptr && *labelName != '\0' ? Find(labelName) : nullptr;
  // Control and label are compared one by one, so a label out of step with its control is put
  // right too.
  for (SkinElement* element : {control, label}) {
    if (element == nullptr || element->IsVisible() == visible) continue;
    if (visible) {
      element->Show(true);
    } else {
      element->Hide(true);
    }
  }
}

void RouteOptionsScreen::OnUserEvent(SEV_USER* event) {
  // Toggles and radio buttons wrote their options when clicked, so only the drop-downs are left to
  // read. The settings are written later, in OnUnload.
  if (event != nullptr && event->first == kStoreEvent) ApplyDropDowns();
}

void RouteOptionsScreen::OnUnload() {
  // Writes the options as they stand without reading the drop-downs again; the last choice must
  // have arrived by a message or the store event.
  WriteSettings();
  loaded_ = false;
  ScreenForm::OnUnload();
}

void RouteOptionsScreen::ReadSettings() {
  // Without settings the options keep the values they came with, and WriteSettings stores nothing.
  if (options_ == nullptr || settings_ == nullptr) return;
  OptionsLock lock(options_);
  ReadRouteOptionsSettings(*settings_, *options_);
}

void RouteOptionsScreen::WriteSettings() {
  if (options_ == nullptr || settings_ == nullptr) return;
  OptionsLock lock(options_);
  WriteRouteOptionsSettings(*settings_, *options_);
}
