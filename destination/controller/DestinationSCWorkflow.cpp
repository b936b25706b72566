// The workflow states of the destination controller: the transition with its leave hook and
// history, each state's entry, the tour modes and the route simulation.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame/EquipmentEntry.h"
#include "app/frame/PositionManager.h"
#include "app/ServiceRegistry.h"
#include "app/screen/IInputArea.h"
#include "app/screen/ISkinHost.h"
#include "destination/assisted/EngineAddressInput.h"
#include "destination/controller/DestinationSC.h"
#include "engine/Lockable.h"
#include "foundation/TextFunctions.h"
#include "guidance/GuidanceInfo.h"
#include "destination/lists/DestinationListModel.h"
#include "routing/DestinationList.h"
#include "routing/request/RouteRequestManager.h"

namespace {

// The states the back step can return to.
bool IsRecorded(int state) {
  return (state >= 1 && state <= 6) || (state >= 9 && state <= 11) || (state >= 23 && state <= 25) ||
         (state >= 100 && state <= 105) || (state >= 107 && state <= 110) || state == 112;
}

// The area a destination starts on: the country screen with its ways in (address, contacts, POI)
// for a single destination, the address screen for a tour's start or stop.
int StartArea(std::int32_t tourMode) { return tourMode == TourPlanModel::kModeTour ? 11 : 28; }

}  // namespace

void DestinationSC::GotoState(int state, bool push, bool argument) {
  LeaveHook(state_, state, argument);
  if (state == state_) return;
  if (state_ == 2) RebuildRequestMaps();
  if (push && IsRecorded(state_)) PushHistory(state_);
  const int previous = state_;
  state_ = state;
  EnterState(previous, argument);
}

void DestinationSC::PushHistory(int state) {
  history_.push_front((static_cast<std::uint32_t>(SelectedId()) << 16) | static_cast<std::uint16_t>(state));
}

void DestinationSC::Back() {
  if (history_.empty()) {
    GotoState(2, false, false);
    return;
  }
  const std::uint32_t entry = history_.front();
  history_.pop_front();
  const std::uint32_t id = entry >> 16;
  selected_ = id == kNoRequest ? nullptr : RequestById(static_cast<std::int32_t>(id));
  GotoState(static_cast<int>(entry & 0xFFFF), false, true);
}

void DestinationSC::LeaveHook(int current, int next, bool argument) {
  if (next == 10 && argument) {
    // Back to the results: the address input searches the field's last text again (a copy: the
    // relay stores the text it is given).
    if (current == 10 && !freeInput_.poiInput) {
      if (freeInput_.inputField == 2) RelayAddressText(AssistedAddressRelay::kStreetLevel, std::string(streetText_), streetText_);
      if (freeInput_.inputField == 4) RelayAddressText(AssistedAddressRelay::kCityLevel, std::string(cityText_), cityText_);
      SetSimilarResults(true);
    } else if (current == 102 || current == 105) {
      RelayAddressText(AssistedAddressRelay::kCityLevel, std::string(cityText_), cityText_);
    }
  }
  if (next != 102 && next != 103 && argument && current == 101 && addressInput_ != nullptr) {
    addressInput_->ClearBusy();
    addressInput_->ResetLevel();
  }
}

void DestinationSC::EnterState(int previous, bool argument) {
  switch (state_) {
    case 0:
      SetMenuAndArea(7, 34);
      break;
    case 1: {
      ClearOverlay();
      history_.clear();
      retryCount_ = 0;
      selected_ = nullptr;
      if (tourPlan_.IsElementValid(0) && !tourPlan_.IsDummy(0)) {
        SetPositionSimulated(true);
        SetSimulatedStart(*tourPlan_.GetElement(0));
      }
      const int last = tourPlan_.GetLastIndex();
      if (last > 0 && tourPlan_.IsElementValid(last)) {
        selected_ = RequestById(tourPlan_.GetElement(last)->origin);
        if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(*tourPlan_.GetElement(last));
        selected_ = nullptr;
      }
      SetMenuAndArea(2, 10);
      break;
    }
    case 2:
      ClearOverlay();
      retryCount_ = 0;
      Disconnect(0, 0, 1);
      selected_ = nullptr;
      partlyFound_ = PartlyFound();  // a new destination begins
      if (tourPlan_.GetMode() == TourPlanModel::kModeSingle) history_.clear();
      // The back step from each way in and every later entry lead to the start again.
      SetMenuAndArea(3, StartArea(tourPlan_.GetMode()));
      break;
    case 3:
      listEntry_ = true;
      freeTarget_.title = 30001;
      SetMenuAndArea(3, 11);
      break;
    case 4:
      if (previous == 2 || previous == 19) recent_.ResetPosition();
      SetMenuAndArea(3, 25);
      break;
    case 5:
      SetMenuAndArea(5, 26);
      break;
    case 6:
      SetMenuAndArea(3, 12);
      break;
    case 7:
    case 8:
      ChooseRequest(previous, argument);
      break;
    case 9:
      ClearOverlay();
      SetMenuAndArea(3, 18);
      if (host_ != nullptr) {
        host_->EnableElement("PrevNextMenu", 78, false, true);
        if (!optionsFirst_) host_->EnableElement("PrevNextMenu", 58, false, true);
      }
      SetOverlay(3, false);
      break;
    case 10:
      // Without a selected request only the menu and the area change.
      SetMenuAndArea(3, 15);
      break;
    case 11:
      SetMenuAndArea(2, 17);
      break;
    case 12:
      ClearOverlay();
      Post(kStatusSlot, 2, 0);
      SetMenuAndArea(3, 14);
      break;
    case 13:
      ClearOverlay();
      SetMenuAndArea(3, 14);
      if (host_ != nullptr) host_->EnableElement("PrevNextMenu", 78, false, true);
      break;
    case 14:
    case 16:
      SetMenuAndArea(9, 20);
      break;
    case 15:
      Disconnect(0, 0, 1);
      SetMenuAndArea(3, 21);
      SetOverlay(3, false);
      break;
    case 17:
    case 21:
      Disconnect(0, 0, 1);
      SetMenuAndArea(6, 22);
      SetOverlay(3, false);
      break;
    case 19:
      AcceptCalculation();
      break;
    case 20:
      progress_.SetPhase(3);
      history_.clear();
      // With the auto-continue flag the calculation follows at once: no screen of its own.
      if (autoContinue_) break;
      SetMenuAndArea(7, 24);
      SetOverlay(3, false);
      break;
    case 22:
      SetMenuAndArea(7, 27);
      break;
    case 23:
      poiController_.SetMode(PoiController::kStartScreen);
      SetMenuAndArea(3, 29);
      break;
    case 24:
      // The POI screens search by themselves, as the nearby search does: the address screen's
      // assisted input, set when that screen was shown, has no field here to go on with.
      freeInput_.assistedInput = false;
      if (DestinationListModel* model = ActiveListModel()) model->listKind = 0;
      poiController_.SetMode(PoiInputState::kByName);
      SetMenuAndArea(3, 30);
      break;
    case 25:
      keepSimulation_ = true;
      freeInput_.assistedInput = false;
      if (DestinationListModel* model = ActiveListModel()) model->listKind = 0;
      poiController_.SetMode(PoiInputState::kAround);
      SetMenuAndArea(3, 31);
      break;
    case 26:
      if ((previous == 4 || previous == 6) && chosen_ != nullptr) {
        DestinationRecord entry;
        if (chosen_->FillRecord(entry)) {
          entry.SplitHouseNumberFromStreet();
          freeTarget_.SetFromDestination(entry);
        }
      }
      freeTarget_.title = 30032;
      SetMenuAndArea(3, 11);
      break;
    case 27:
      StartCalculation();
      break;
    case 28:
      progress_.SetPhase(3);
      history_.clear();
      SetMenuAndArea(7, 35);
      SetOverlay(3, false);
      break;
    case 100:
      EnterInputField(argument, true, 0);
      SetMenuAndArea(3, 37);
      break;
    case 101:
      freeInput_.inputField = 4;
      EnterInputField(argument, true, 0);
      SetMenuAndArea(3, 36);
      break;
    case 102:
      freeInput_.inputField = 2;
      EnterInputField(argument, false, 0);
      SetMenuAndArea(3, 38);
      break;
    case 103:
      freeInput_.inputField = 1;
      EnterInputField(argument, true, 0);
      SetMenuAndArea(3, 40);
      break;
    case 104:
      EnterInputField(argument, false, 0);
      SetMenuAndArea(3, 41);
      break;
    case 105:
      EnterInputField(argument, true, 105);
      SetMenuAndArea(3, 42);
      break;
    case 106:
      FinishInput();
      break;
    case 107:
      GotoState(106, !freeInput_.assistedInput, false);
      break;
    case 108:
    case 109:
      voiceActive_ = false;
      SetMenuAndArea(3, 43);
      break;
    case 110:
      GotoState(103, true, false);
      break;
    case 112:
      EnterInputField(argument, false, 0);
      SetMenuAndArea(3, 39);
      break;
    case 113:
    case 114:
      // Without a selected request there is no record to hand on.
      if (DestinationRecord* current = GetCurrentRecord()) {
        workingRecord_.CopyAssign(*current);
        if (state_ == 113) {
          if (freeInput_.inputField == 2) freeInput_.BuildZipDestination(workingRecord_);
          if (freeInput_.inputField == 4) freeInput_.BuildCityDestination(workingRecord_);
          SetSimilarResults(false);
        } else {
          poiController_.FillPoiByNameRequest(workingRecord_);
        }
        if (selected_ != nullptr) selected_->SetDestination(workingRecord_);
      }
      break;
    default:
      break;
  }
}

void DestinationSC::EnterInputField(bool argument, bool withRecords, int variant) {
  if (freeInput_.assistedInput) {
    Record("address input made sure of");
    EnsureAddressInput();
    const bool prepares = withRecords || variant == 105 || state_ == 102;
    if (prepares) {
      DestinationRecord* current = GetCurrentRecord();
      DestinationListModel* model = ActiveListModel();
      if (argument) {
        if (current != nullptr && model != nullptr) {
          current->CopyAssign(model->GetSavedRecord());
          if (variant == 105) workingRecord_.CopyAssign(model->GetSavedRecord());
        }
      } else if ((state_ == 102 || state_ == 105) && current != nullptr) {
        current->CopyAssign(freeInput_.GetWorkingRecord());
        workingRecord_.CopyAssign(freeInput_.GetWorkingRecord());
      }
      SetSimilarResults(variant != 105);
    }
  }
  const char* matchList = SkinText(8022);
  addressKeyboard_.SetClearOnOpen(matchList != nullptr && !argument);
}

void DestinationSC::SetSimilarResults(bool on) {
  if (DestinationListModel* model = ActiveListModel()) model->similarResults = on;
}

void DestinationSC::FinishInput() {
  // The keyboard hands its text over and stays shown: the next step must build from that text
  // (a POI name too), not from the one it held before.
  if (userData_ != nullptr) userData_->CloseKeyboard(2);
  // A POI name typed on the address screen (its kind a POI category) is looked for: the summary
  // would show the address the screen held before.
  if (!freeInput_.poiInput && !freeInput_.poiNameMode && freeInput_.assistedInput) {
    GotoState(11, true, false);
    return;
  }
  PerformOwnAction("58");
  freeTarget_.keyboardPending = false;
}

void DestinationSC::ChooseRequest(int previous, bool argument) {
  ClearOverlay();
  agentList_.requests.RemoveAll();
  bool secondarySeen = false;
  std::vector<RouteRequestManager*> chosen;
  for (RouteRequestManager* request : CollectRequests()) {
    const bool primary = request->IsPrimary();
    if (!primary) secondarySeen = true;
    if (primary == (state_ == 7)) {
      agentList_.requests.Add(request);
      chosen.push_back(request);
    }
  }
  if (state_ == 7) {
    if (secondarySeen) secondary_ = true;
    if (chosen.empty()) {
      GotoState(8, true, false);
      return;
    }
  }
  if (chosen.empty()) {
    GotoState(2, true, false);
    return;
  }
  if (chosen.size() >= 2) {
    SetMenuAndArea(3, 13);
    if (host_ != nullptr) host_->EnableElement("PrevNextMenu", 78, false, true);
    return;
  }
  if (argument) {
    PerformOwnAction("65");
    return;
  }
  selected_ = chosen.front();
  progress_.SetPhase(1);
  if (workingRecord_.geocodeType == DestinationRecord::kNoCoordinates) {
    selected_->SetDestination(workingRecord_);
  } else {
    if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
    if (previous == 4 || previous == 5) {
      AddDestinationToTour(true);
    } else {
      GotoState(11, true, false);
    }
  }
}

void DestinationSC::AcceptCalculation() {
  ClearOverlay();
  Disconnect(1, 0, 1);
  retryCount_ = 0;
  if (tourPlan_.GetMode() == TourPlanModel::kModeTour && tourPlan_.IsElementValid(0)) SelectTourElement(0);
  DestinationRecord* current = GetCurrentRecord();
  if (selected_ != nullptr && current != nullptr) {
    current->origin = selected_->GetId();
    if (freeInput_.assistedInput) {
      freeInput_.KeepAcceptedDestination(*current, freeInput_.poiInput);
      // The address the screen now shows is a placed one: its Next takes it as chosen, rather
      // than searching its street again.
      if (!freeInput_.poiInput) chosenAddress_.CopyAssign(*current);
    }
    AddToRecentDestinations(current);
  }
  selected_ = nullptr;
  partlyFound_ = PartlyFound();
  history_.clear();
  const std::int32_t mode = tourPlan_.GetMode();
  if (mode != TourPlanModel::kModeSingle && mode != TourPlanModel::kModeSearchAround) {
    history_.push_front((kNoRequest << 16) | 1);
    SetMenuAndArea(2, 10);
  } else {
    history_.push_front((kNoRequest << 16) | 2);
    // The workflow rests here until the next destination: the destination button, F1 and "Enter
    // a destination" show the start, as they do after the first route (whose change of mode
    // leads to state 2); the address screen behind it keeps the destination routed.
    SetMenuAndArea(2, StartArea(tourPlan_.GetMode()));
  }
}

void DestinationSC::StartCalculation() {
  if (selected_ == nullptr) {
    GotoState(2, true, false);
    return;
  }
  progress_.SetPhase(3);
  tourPlan_.SaveSnapshot();
  DestinationList destinations;
  tourPlan_.CopyDestinationsTo(destinations);
  if (!selected_->StartWithDestinations(destinations, routeOptions_, false)) {
    // A request that refuses (another one is running, or the plan holds no destination) sends no
    // status: waiting here would leave the summary on screen with its Calculate and Next dead.
    // The step back shows the summary again, whose Calculate then tries anew.
    Back();
    return;
  }
  // A calculation that waits for the position device restarts the chosen position equipment.
  bool needsDevice = false;
  if (GuidanceInfo* guidance = selected_->guidance) {
    if (guidance->lock) guidance->lock->Lock();
    if (RouteRequestStatus* status = guidance->GetRouteRequestStatus(selected_->GetId())) {
      needsDevice = status->confirmFirst != 0;
    }
    if (guidance->lock) guidance->lock->Unlock();
  }
  if (needsDevice && equipment_ != nullptr) {
    const std::int32_t id = equipment_->ReadSelectedId(settings_, -1);
    if (auto* entry = static_cast<EquipmentEntry*>(equipment_->Find(id))) entry->Activate();
  }
}

DestinationRecord* DestinationSC::GetCurrentRecord() {
  if (selected_ == nullptr) return nullptr;
  return selected_->IsPrimary() ? &primaryRecord_ : &secondaryRecord_;
}

std::string DestinationSC::GetActiveListModel() {
  if (selected_ == nullptr) return "";
  if (!selected_->IsPrimary()) return "A";
  auto byState = [&](int state) -> std::string {
    switch (state) {
      case 103: return "F";
      case 100: case 101: case 108: return "D";
      case 102: case 109: return "E";
      case 105: return "C";
      default: return "";
    }
  };
  if (std::string model = byState(state_); !model.empty()) return model;
  if (state_ == 10 || state_ == 11 || state_ == 13 || state_ == 106) {
    if (history_.empty()) return freeInput_.poiInput ? "C" : "F";
    const int newest = static_cast<int>(history_.front() & 0xFFFF);
    if (newest == 10) return freeInput_.poiInput ? "C" : "F";
    if (std::string model = byState(newest); !model.empty()) return model;
  }
  return "B";
}

int DestinationSC::NextInputState(int state) {
  const int first = freeInput_.poiInput ? 8090 : 8050;
  const int looked = state == 100 ? 101 : state;
  for (int text = first;; ++text) {
    const char* value = SkinText(text);
    if (value == nullptr) break;
    if (std::atoi(value) != looked) continue;
    const char* next = SkinText(text + 1);
    return next != nullptr ? std::atoi(next) : state;
  }
  if (state == 10) {
    if (freeInput_.inputField == 2) return 103;
    if (freeInput_.inputField == 4) return 102;
    return 10;
  }
  return state;
}

void DestinationSC::SetTourMode(int mode, bool reset) {
  if (mode != tourPlan_.GetMode()) {
    CancelRunningJob();
    tourPlan_.SetMode(mode);
    if (tourPlan_.GetLastIndex() < 1) {
      while (tourPlan_.GetLastIndex() < 1) tourPlan_.AddEmptyElement();
      tourPlan_.SetElementPosition(0, LastValidOfManager());
      tourPlan_.SetAsPosition(0);
    }
    SyncStartFreeze();
    switch (mode) {
      case TourPlanModel::kModeSingle:
        if (reset) ResetTourPlan();
        GotoState(2, true, false);
        SetPositionSimulated(false);
        break;
      case TourPlanModel::kModeTour:
        GotoState(1, true, false);
        SetPositionSimulated(true);
        keepSimulation_ = true;
        break;
      case TourPlanModel::kModeSearchAround:
        if (reset) ResetTourPlan();
        GotoState(2, true, false);
        keepSimulation_ = true;
        break;
      default:
        GotoState(2, false, false);
        break;
    }
    return;
  }
  if (mode == TourPlanModel::kModeTour && !IsPositionSimulated()) SetPositionSimulated(true);
}

void DestinationSC::RestartWorkflow() {
  CancelRunningJob();
  switch (tourPlan_.GetMode()) {
    case TourPlanModel::kModeSingle:
      tourPlan_.SetCurrentIndex(tourPlan_.GetLastIndex());
      GotoState(2, true, false);
      SetPositionSimulated(false);
      break;
    case TourPlanModel::kModeTour:
      tourPlan_.SetCurrentIndex(tourPlan_.GetLastIndex());
      GotoState(1, true, false);
      SetPositionSimulated(true);
      break;
    case TourPlanModel::kModeSearchAround:
      tourPlan_.SetCurrentIndex(tourPlan_.GetLastIndex());
      GotoState(2, true, false);
      break;
    default:
      GotoState(2, true, false);
      break;
  }
}

void DestinationSC::RestartWorkflowIfIdle() {
  if (state_ == 1 || state_ == 13 || state_ == 19) return;
  if (state_ == 2 && tourPlan_.GetMode() == TourPlanModel::kModeSingle) return;
  RestartWorkflow();
}

void DestinationSC::SyncTourMode() {
  voiceController_.SetTourMode(tourPlan_.GetMode());
  if (tourPlan_.GetMode() == TourPlanModel::kModeTour) keepSimulation_ = true;
}

bool DestinationSC::IsPositionSimulated() { return positions_ != nullptr && positions_->IsSimulationActive(); }

void DestinationSC::SetPositionSimulated(bool on) {
  if (positions_ != nullptr) positions_->SetSimulation(on);
  realPosition_ = !on;
}

void DestinationSC::StopSimulationIfActive() {
  if (IsPositionSimulated() && state_ != 13 && state_ != 19) SetPositionSimulated(false);
}

void DestinationSC::MarkTourStart() { tourPlan_.SetAsPosition(0); }

void DestinationSC::CancelRunningJob() {
  if (GuidanceInfo* guidance = guidance_) {
    RouteRequestManager* running = nullptr;
    if (guidance->lock) guidance->lock->Lock();
    running = guidance->activeRequest;
    if (guidance->lock) guidance->lock->Unlock();
    if (running != nullptr) running->Stop();
  }
  if (state_ == 12 || state_ == 13) Disconnect(0, 0, 1);
}

PositionRecord DestinationSC::LastValidOfManager() {
  return positions_ != nullptr ? positions_->GetLastValidPosition() : PositionRecord();
}

void DestinationSC::SetSimulatedStart(const DestinationRecord& element) {
  if (positions_ != nullptr) positions_->SetSimulatedPosition(element.longitude, element.latitude, 0, 0, 0, 0);
}

bool DestinationSC::Next() {
  if (!requestIdle_) return true;
  // The entered destination, from the screen whose entry was chosen last.
  const bool takesFromInput = state_ == 2 || state_ == 3 || state_ == 19 || state_ == 106;
  const bool takesFromList = state_ == 4 || state_ == 5 || state_ == 6 || (state_ >= 24 && state_ <= 26);
  if (takesFromInput && chosen_ != nullptr) {
    if (freeInput_.poiNameMode) {
      // The request whose record the search starts from (none is selected in states 2 and 19).
      Record("address input made sure of");
      EnsureAddressInput();
      DestinationRecord* current = GetCurrentRecord();
      if (current != nullptr) {
        const std::uint32_t slot = workingRecord_.slot;
        const std::uint16_t cluster = workingRecord_.cityClusterId;
        const std::uint16_t admin = workingRecord_.cityAdminNumber;
        workingRecord_.CopyAssign(*current);
        if (current->slot == static_cast<std::uint32_t>(-1)) {
          workingRecord_.slot = slot;
          workingRecord_.cityClusterId = cluster;
          workingRecord_.cityAdminNumber = admin;
        }
      }
      // A name just typed (106) is what is looked for, whatever destination the record held.
      if (workingRecord_.origin == kNoRequest || state_ == 2 || state_ == 3 || state_ == 19 || state_ == 106) {
        if (DestinationListModel* model = ActiveListModel()) model->SaveRecord(workingRecord_);
        poiController_.FillPoiByNameRequest(workingRecord_);
      }
    } else if (freeInput_.assistedMode) {
      if (freeInput_.GetGeocodeType() == DestinationRecord::kNoCoordinates) {
        messageTextId_ = 3005;
        GotoState(17, true, false);
        return true;
      }
      Record("address input made sure of");
      EnsureAddressInput();
      if (state_ == 3 && AskForShownAddress()) return true;
      if (IsChosenAddress(chosenAddress_)) {
        // The street or house number chosen from the matches is the destination: the fields
        // rebuild only the place, since choosing a street empties the stored street.
        workingRecord_.CopyAssign(chosenAddress_);
        ForgetPoi(workingRecord_);
      } else {
        freeInput_.BuildDestination(workingRecord_);
      }
      // An address completed after a search found it in part is still the contact's or the
      // favourite's that was asked for.
      if (!partlyFound_.notice.empty() && *workingRecord_.GetName() == '\0') {
        workingRecord_.SetName(partlyFound_.found.GetName());
      }
      if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
      GotoState(11, true, false);
      return true;
    } else {
      workingRecord_.Clear();
      chosen_->FillRecord(workingRecord_);
    }
  } else if (takesFromList && chosen_ != nullptr) {
    workingRecord_.Clear();
    // A list with nothing to take (no contacts, no favourite stored yet) stays: searching the
    // cleared record only ends in "No destination was found".
    if (!chosen_->FillRecord(workingRecord_) && state_ >= 4 && state_ <= 6) return true;
  } else if (state_ >= 4 && state_ <= 6) {
    return true;
  }
  RouteRequestManager* q = RequestById(workingRecord_.origin);
  switch (state_) {
    case 4:
    case 5:
      if (tourPlan_.GetCurrentIndex() != 0 && (q == nullptr || !q->IsPrimary()) && primaryRequests_.GetCount() > 0 &&
          secondaryRequests_.GetCount() > 0) {
        GotoState(0, true, false);
        return true;
      }
      break;
    default:
      break;
  }
  switch (state_) {
    case 23:
      GotoState(poiController_.startChoice == PoiInputState::kByName  ? 24
                : poiController_.startChoice == PoiInputState::kAround ? 25
                                                                       : 2,
                true, false);
      return true;
    case 4:
    case 6:
      if (extraView_) {
        GotoState(26, true, false);
        return true;
      }
      break;
    case 7:
    case 8: {
      // The request the user chose in the request list.
      auto* request = dynamic_cast<RouteRequestManager*>(agentList_.requests.Lookup(agentList_.selectedRequestId));
      if (request == nullptr) return true;
      selected_ = request;
      progress_.SetPhase(1);
      if (workingRecord_.geocodeType == DestinationRecord::kNoCoordinates) {
        selected_->SetDestination(workingRecord_);
      } else {
        if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
        GotoState(11, true, false);
      }
      return true;
    }
    case 9:
      StartRouteCalculation(true);
      return true;
    case 10:
      PerformOwnAction("59");
      return true;
    case 11:
      ConfirmDestination();
      return true;
    case 15:
      GotoState(27, true, false);
      return true;
    default:
      break;
  }
  const bool takes = (state_ >= 2 && state_ <= 6) || state_ == 19 || (state_ >= 24 && state_ <= 26) || state_ == 106;
  if (!takes) return true;
  int next = 7;
  if (q != nullptr) {
    selected_ = q;
    if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
    if (state_ == 4 || state_ == 5) {
      ConfirmDestination();
      return true;
    }
    next = 11;
  }
  GotoState(next, true, false);
  return true;
}

void DestinationSC::ConfirmDestination() { AddDestinationToTour(true); }

bool DestinationSC::AskForShownAddress() {
  if (freeInput_.assistedStreet.IsEmpty()) return false;
  // Letters typed for a street that was never chosen name no street: they are searched again.
  if (!IsChosenAddress(chosenAddress_)) {
    PerformOwnAction("402");
    return true;
  }
  // A number the chosen address does not have is looked up in the street, as its keyboard does;
  // without a number the street itself is the destination.
  const std::string number = PoiController::Ansi(freeInput_.assistedHouseNumber);
  if (number.empty()) {
    if (*chosenAddress_.GetHouseNumber() != 0 && CompareTextsNoCase(chosenStreet_.GetStreet(), chosenAddress_.GetStreet()) == 0) {
      chosenAddress_.CopyAssign(chosenStreet_);
    }
    return false;
  }
  if (CompareTextsNoCase(number.c_str(), chosenAddress_.GetHouseNumber()) == 0) return false;
  GotoState(103, true, false);
  InputHouseNumber(number.c_str());
  return true;
}

bool DestinationSC::IsChosenAddress(const DestinationRecord& record) const {
  if (record.geocodeType == DestinationRecord::kNoCoordinates || *record.GetStreet() == 0) return false;
  // The keyboards hand their texts over wide, a chosen name comes narrow: compared as shown.
  const std::string shown = PoiController::Ansi(freeInput_.assistedStreet);
  return !shown.empty() && CompareTextsNoCase(record.GetStreet(), shown.c_str()) == 0;
}

DestinationListModel* DestinationSC::ActiveListModel() {
  const std::string name = GetActiveListModel();
  if (name.empty()) return nullptr;
  return &listModels_[name[0] - 'A'];
}
