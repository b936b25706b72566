// The destination controller's actions: the skin's buttons and the screens send a command word or
// a number to the action target "DestinationSC"; a number moves the workflow, starts or cancels a
// calculation, or hands the destination on to the favourites.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame/PositionManager.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ScreenForm.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/TextFunctions.h"
#include "destination/lists/DestinationListModel.h"
#include "engine/Lockable.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidance/RouteRequestStatus.h"
#include "platform/SystemTime.h"
#include "routing/request/RouteRequestManager.h"

namespace {

// Titles of the favourite's save screen: a destination, the position, a renamed favourite.
constexpr int kSaveDestinationTitle = 20200;
constexpr int kSavePositionTitle = 20201;
constexpr int kRenameTitle = 20202;
// The message of a tour plan that takes no further stop.
constexpr int kTourPlanFullText = 16815;

// The states of the address input that show one of its keyboards (postcode, city, street, house
// number, crossing, POI name, the crossing's street).
bool IsAddressKeyboardState(int state) { return (state >= 100 && state <= 105) || state == 112; }

}  // namespace

bool DestinationSC::OnAction(const char* action, SkinElement* element) {
  if (action == nullptr || action[0] == 0) return false;
  // A tap on what appeared under the finger as the driving hint closed itself: taken, not acted on.
  if (element != nullptr && freeInput_.IsSettling()) return true;
  if (RunCommand(action, element)) return true;
  // The open screen keeps what was entered before the action acts on it.
  if (auto* screen = dynamic_cast<ScreenForm*>(areaForm_)) screen->OnStore();
  return OnNumericAction(std::atoi(action));
}

bool DestinationSC::OnNumericAction(int number) {
  switch (number) {
    case 26: {
      RouteRequestManager* active = nullptr;
      if (GuidanceInfo* guidance = guidance_) {
        if (guidance->lock) guidance->lock->Lock();
        active = screen_readings::GetActiveRouteRequest(*guidance);
        if (guidance->lock) guidance->lock->Unlock();
      }
      if (active == nullptr) break;
      const std::int32_t id = active->GetId();
      if (id >= 0 && id <= 2) {
        active->OnEvent(0, 0);
        PostMapTurn("Map");
      } else if (id >= 3 && id <= 7) {
        RequestTrafficCalculation(2);
      }
      break;
    }
    case 27:
      CancelRunningJob();
      listEntry_ = true;
      GotoState(2, false, false);
      break;
    case 58:
      return Next();
    case 59:
      TakeListEntry();
      break;
    case 60:
      if (state_ == 4 || state_ == 6) GotoState(26, true, false);
      break;
    case 65:
    case 73:
      CancelRunningJob();
      if (!history_.empty()) {
        Back();
      } else {
        tourPlan_.RestoreSnapshot();
        StopSimulationIfActive();
        if (screenManager_ != nullptr) screenManager_->Back(false);
      }
      break;
    case 70:
      stored_.LoadSelectedForController();
      break;
    case 74:
      RetryRequest();
      break;
    case 76:
      if (state_ == 0) {
        GotoState(7, true, false);
      } else if (state_ == 22) {
        Back();
      } else {
        selected_ = nullptr;
        SetTourMode(TourPlanModel::kModeSingle, true);
        SetTourMode(TourPlanModel::kModeSearchAround, true);
        tourPlan_.SaveSnapshot();
        GotoState(2, true, false);
      }
      break;
    case 77:
      ConfirmByState();
      break;
    case 78:
    case 81:
      if (DestinationRecord* current = GetCurrentRecord()) {
        SaveFavourite(*current, kSaveDestinationTitle, number == 78, true);
      } else {
        SaveFavourite(DestinationRecord(), kSaveDestinationTitle, number == 78, true);
      }
      if (number == 81) {
        OpenSaveNameKeyboard(true);
        notifier_.Notify(0, static_cast<std::uintptr_t>(-1), 0);
      }
      break;
    case 79:
      GotoState(22, true, false);
      break;
    case 80:
      if (workingRecord_.geocodeType == DestinationRecord::kNoCoordinates) {
        GotoState(8, true, false);
      } else {
        RebuildRequestMaps();
        std::vector<RouteRequestManager*> secondary = SecondaryRequests();
        if (!secondary.empty()) {
          secondaryRecord_.CopyAssign(primaryRecord_);
          selected_ = secondary.front();
          if (IsPositionSimulated()) {
            StartRouteCalculation(true);
          } else {
            AddDestinationToTour(true);
          }
        }
      }
      break;
    case 82: {
      DestinationRecord record;
      PositionFavourite(record, false);
      lists_.SetSaveRecord(record);
      lists_.SetSaveTitle(kSavePositionTitle);
      lists_.OpenSaveScreen();
      OpenSaveNameKeyboard(false);
      break;
    }
    case 83:
      GotoState(19, true, false);
      break;
    case 206: {
      DestinationRecord record;
      if (!PositionFavourite(record, true)) return false;
      SaveFavourite(record, kSavePositionTitle, true, false);
      break;
    }
    case 210: {
      DestinationRecord record;
      if (stored_.FillRecord(record)) {
        // The favourite keeps its name unless the user changes it; unchanged, it overwrites itself.
        lists_.SetSaveFavourite(record);
        lists_.SetSaveTitle(kRenameTitle);
        lists_.OpenSaveScreen();
        if (screenManager_ != nullptr) screenManager_->Activate(&lists_, false, true);
      }
      break;
    }
    case 300:
      CancelRunningJob();
      listEntry_ = true;
      GotoState(3, true, false);
      break;
    case 301:
      listEntry_ = true;
      GotoState(4, true, false);
      break;
    case 302:
      GotoState(6, true, false);
      break;
    case 303:
      listEntry_ = false;
      GotoState(5, true, false);
      if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() != this) {
        screenManager_->Activate(this, false, true);
      }
      break;
    case 304:
      StartHomeDestination();
      break;
    case 305:
    case 310:
    case 311:
      EnterPoiInput(number);
      break;
    case 312:
      poiMode_ = 2;
      freeInput_.poiInput = true;
      SearchKindNearby();
      break;
    case 351:
      if (requestIdle_) {
        secondaryRecord_.CopyAssign(primaryRecord_);
        GotoState(8, true, false);
      }
      break;
    case 403:
      // The number belongs to the street shown: letters typed for one that was never chosen are
      // searched first.
      if (freeInput_.assistedInput && !freeInput_.assistedStreet.IsEmpty() && !IsChosenAddress(chosenAddress_)) {
        return OnNumericAction(402);
      }
      GotoState(103, true, false);
      break;
    case 400:
    case 401:
    case 405:
      GotoState(number == 400 ? 100 : number == 401 ? 101 : 105, true, false);
      break;
    case 402:
      if (freeInput_.assistedInput) {
        Record("address input made sure of");
        EnsureAddressInput();
        DestinationRecord* current = GetCurrentRecord();
        if (current != nullptr) freeInput_.BuildDestination(*current);
      }
      GotoState(102, true, false);
      Record("street preparation");
      break;
    case 404:
      return OpenKeyboardCommand(*this, "", nullptr);
    case 406:
      GotoState(112, true, false);
      break;
    case 10066:
    case 10067:
      tourPlan_.SetCurrentIndex(number - 10066);
      GotoState(2, true, false);
      break;
    case 10068:
      return StartTourCalculation();
    case 10069:
      StopSimulationIfActive();
      if (screenManager_ != nullptr) screenManager_->Back(false);
      break;
    case 10070:
      tourPlan_.SetCurrentIndex(0);
      freeTarget_.title = 30050;
      freeInput_.poiInput = false;
      GotoState(3, true, false);
      break;
    case 10071:
      if (tourPlan_.CanAddElement()) {
        tourPlan_.AddEmptyElement();
        tourPlan_.SetCurrentIndex(tourPlan_.GetLastIndex());
        freeTarget_.title = 30001;
        freeInput_.poiInput = false;
        GotoState(3, true, false);
      } else {
        messageTextId_ = kTourPlanFullText;
        GotoState(17, true, false);
      }
      break;
    case 10085:
      GotoState(9, true, false);
      break;
    case 10101:
      if (tourPlan_.AllDestinationsValid()) {
        DestinationRecord* last = tourPlan_.GetElement(tourPlan_.GetLastIndex());
        selected_ = RequestById(last->origin);
        if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(*last);
      }
      break;
    case 10102:
      if (requestIdle_) {
        secondaryRecord_.CopyAssign(primaryRecord_);
        RebuildRequestMaps();
        std::vector<RouteRequestManager*> secondary = SecondaryRequests();
        if (!secondary.empty()) {
          selected_ = secondary.front();
          AddDestinationToTour(true);
        }
      }
      break;
    case 10247:
    case 10248:
    case 10249:
      // The address keyboards' cancel and OK go on through the address input; the same keyboard
      // opened for a field of a screen (the POI search's name, city and postcode) takes or drops
      // the text by itself, as its own OK and cancel keys do.
      if (number != 10249 && !IsAddressKeyboardState(state_)) return false;
      if (number == 10247) {
        // Cancel: the field keeps the text it had, and the keyboard's state leaves no step in the
        // history, so that the next Back leaves the address screen instead of returning to it.
        addressKeyboard_.DiscardInput();
        if (!history_.empty() && (history_.front() & 0xFFFF) == 3) {
          Back();
        } else {
          GotoState(3, false, false);
        }
      } else if (state_ == 105) {
        DestinationRecord* current = GetCurrentRecord();
        if (current != nullptr) {
          current->CopyAssign(workingRecord_);
          current->origin = kNoRequest;
        }
        workingRecord_.origin = kNoRequest;
        GotoState(106, true, false);
      } else if (ConfirmAssistedField()) {
        // The typed field was taken as a match would take it.
      } else if (const int next = NextInputState(state_); next != state_) {
        GotoState(next, true, false);
      } else {
        GotoState(3, false, false);
      }
      break;
    case 10260:
      Record("finish assisted input");
      FinishAssistedInput();
      break;
    case 10262:
      break;
    case 10266:
      TakeVoiceResult();
      break;
    case 10271:
      GotoState(113, true, false);
      break;
    case 10274:
    case 10275:
    case 10276:
      SelectListEntry(number - 10274);
      break;
    case 10277:
    case 10278:
    case 10279:
      SelectListEntryForInput(number - 10277);
      break;
    case 10280:
    case 10281:
    case 10282:
      SelectRecentDestination(number - 10280);
      break;
    case 10727:
      Record("house number to the address input");
      InputHouseNumber(PoiController::Ansi(freeInput_.assistedHouseNumber).c_str());
      break;
    default:
      return false;
  }
  return true;
}

namespace {

// The name begins with the typed letters, as the address input matches them: without regard to
// case, and with the blanks, hyphens and full stops between words left out on both sides.
bool BeginsWithTyped(const char* name, const std::string& typed) {
  // Both as the search spells them: a sharp s as ss, so that "Straß" begins "Straße" and "Strass".
  auto letters = [](const char* text) {
    std::string kept;
    for (const char c : SearchSpelling(text)) {
      if (c != ' ' && c != '-' && c != '.') kept += c;
    }
    return kept;
  };
  const std::string a = letters(name);
  const std::string b = letters(typed.c_str());
  return a.size() >= b.size() && CompareTextsNoCaseN(a.c_str(), b.c_str(), static_cast<int>(b.size())) == 0;
}

}  // namespace

bool DestinationSC::ConfirmAssistedField() {
  if (!freeInput_.assistedInput || addressInput_ == nullptr || GetCurrentRecord() == nullptr) return false;
  switch (state_) {
    case 101:
    case 102: {
      // The keyboard's OK takes the first match, as its first match button does; without matches
      // yet, the list of what the text leads to.
      DestinationListModel* model = ActiveListModel();
      const DestinationRecord* first =
          model != nullptr && model->GetResults().GetCount() > 0 ? model->GetResults().GetAt(0) : nullptr;
      const std::string& typed = state_ == 101 ? cityText_ : streetText_;
      const char* name = first == nullptr ? nullptr : state_ == 101 ? first->GetCity() : first->GetStreet();
      // Only matches of the text as it stands: letters still on their way make them stale.
      if (!relay_.HasPending() && name != nullptr && BeginsWithTyped(name, typed)) {
        SelectListEntryForInput(0);
      } else {
        FinishAssistedInput();
      }
      return true;
    }
    case 103:
      // A typed number is looked up in the chosen street, as the match row's OK does; without one
      // the street itself is the destination. Leaving to the free input instead would rebuild the
      // destination from its fields, which hold only the place.
      if (freeInput_.assistedHouseNumber.IsEmpty()) {
        GotoState(11, true, false);
      } else {
        InputHouseNumber(PoiController::Ansi(freeInput_.assistedHouseNumber).c_str());
      }
      return true;
    default:
      return false;
  }
}

void DestinationSC::TakeListEntry() {
  if (state_ != 10) return;
  DestinationListModel* model = ActiveListModel();
  const DestinationRecord* entry = model != nullptr ? model->GetSelected() : nullptr;
  if (entry == nullptr || entry->geocodeType == DestinationRecord::kNoCoordinates) return;
  DestinationRecord chosen;
  chosen.CopyAssign(*entry);
  // A candidate of a calculation's search that lacks the street or the house number asked for:
  // the summary says what is missing, as it does for an address found in part on its own.
  const DestinationList& results = model->GetResults();
  if (&results == candidates_.list && results.GetGeneration() == candidates_.generation) {
    NotePartlyFound(candidates_.asked, chosen);
  }
  if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(chosen);
  workingRecord_.CopyAssign(chosen);
  const int newest = history_.empty() ? 2 : static_cast<int>(history_.front() & 0xFFFF);
  freeInput_.SetDestination(chosen);
  // The address screen shows the place or street taken from the list, not the letters typed to
  // find it, and a number is looked up in that street.
  if (freeInput_.assistedInput && newest == 101) {
    freeInput_.assistedCity = String(chosen.GetCity());
    chosenAddress_.CopyAssign(DestinationRecord());
  } else if (freeInput_.assistedInput && newest == 102) {
    freeInput_.assistedStreet = String(chosen.GetStreet());
    chosenAddress_.CopyAssign(chosen);
    chosenStreet_.CopyAssign(chosen);
    freeInput_.ForgetStreetDetails();
  }
  if (newest == 103) {
    freeInput_.SaveStreet(chosen);
  } else if ((newest == 2 && freeInput_.poiInput) || newest == 105) {
    freeInput_.SavePoi(chosen);
  } else if (newest == 100 || newest == 101 || newest == 108) {
    freeInput_.SaveAddress(chosen);
    if (newest == 100 && !chosen.streetSearchPossible) {
      GotoState(11, true, false);
      return;
    }
  }
  // The entry fills the next field of the assisted input; after the last field, or from a list that
  // no field asked for, it is the destination: going back to the step the list came from would
  // show its keyboard or screen again, whose search then lists the same entries once more.
  const int next = freeInput_.assistedInput ? NextInputState(newest) : 11;
  GotoState(next != newest ? next : 11, true, false);
}

void DestinationSC::ConfirmByState() {
  switch (state_) {
    case 0:
    case 16: {
      RebuildRequestMaps();
      RouteRequestManager* request = RequestById(workingRecord_.origin);
      if (request == nullptr) {
        std::vector<RouteRequestManager*> secondary = SecondaryRequests();
        if (!secondary.empty()) request = secondary.front();
      }
      if (request == nullptr) {
        GotoState(7, true, false);
        return;
      }
      selected_ = request;
      if (state_ == 16) {
        secondaryRecord_.CopyAssign(primaryRecord_);
        AddDestinationToTour(true);
      } else {
        if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
        GotoState(11, true, false);
      }
      return;
    }
    case 22:
      stored_.DeleteLoadedEntry();
      Back();
      return;
    case 28:
      CancelRunningJob();
      [[fallthrough]];
    default:
      StartTourCalculation();
      if (screenManager_ != nullptr) screenManager_->Activate(this, false, false);
      return;
  }
}

void DestinationSC::TakeVoiceResult() {
  finishFlag_ = true;
  EnsureAddressInput();
  if (state_ != 108 && state_ != 109) return;
  if (!voiceController_.IsOtherSelected()) {
    const char* text = voiceController_.GetSelectedText();
    if (DestinationListModel* model = ActiveListModel()) model->listKind = state_ == 108 ? 2 : 3;
    // Without a pick there is nothing to search for.
    if (text != nullptr) {
      if (state_ == 108) {
        RelayAddressText(AssistedAddressRelay::kCityLevel, text, cityText_);
      } else {
        RelayAddressText(AssistedAddressRelay::kStreetLevel, text, streetText_);
      }
    }
    // A city goes on with the street, spoken on the voice screen.
    if (state_ == 108) voiceController_.SetOtherSelected(true);
  }
  if (voiceController_.IsOtherSelected()) {
    SetMenuAndArea(3, 43);
    inputPump_.Start();
  }
}

void DestinationSC::RetryRequest() {
  RouteRequestManager* request = selected_;
  GuidanceInfo* guidance = guidance_;
  if (request == nullptr && guidance != nullptr) {
    if (guidance->lock) guidance->lock->Lock();
    request = screen_readings::GetActiveRouteRequest(*guidance);
    if (guidance->lock) guidance->lock->Unlock();
  }
  if (request == nullptr) return;
  if (statusTable_ != nullptr) statusTable_->SetSlot(5, 1);
  retryCount_ = 0;
  if (guidance != nullptr && guidance->lock) guidance->lock->Lock();
  if (state_ == 21) {
    RouteRequestStatus* status = guidance != nullptr ? guidance->GetRouteRequestStatus(request->GetId()) : nullptr;
    if (status != nullptr) Post(kRequestEvent, status->state, status->code);
  } else {
    request->RetryServiceRequest();
  }
  if (guidance != nullptr && guidance->lock) guidance->lock->Unlock();
}

void DestinationSC::SaveFavourite(const DestinationRecord& record, int title, bool activate, bool keepSimulation) {
  lists_.SetSaveRecord(record);
  lists_.SetSaveTitle(title);
  lists_.OpenSaveScreen();
  if (keepSimulation) keepSimulation_ = true;
  if (activate && screenManager_ != nullptr) screenManager_->Activate(&lists_, false, true);
}

void DestinationSC::OpenSaveNameKeyboard(bool withBlock) {
  if (PhoneKeyboard()) {
    InvokeOpenKeyboard("1,PhoneAlphaBig,saveDest,906.phonekeyboard,PhoneInputKeyboard", nullptr);
  } else {
    InvokeOpenKeyboard(withBlock ? "1,AlphaBig,saveDest,906.standardkeyboard" : "1,AlphaBig,saveDest,906", nullptr);
  }
}

bool DestinationSC::PositionFavourite(DestinationRecord& record, bool requireValid) {
  // The position manager calls its listeners (this controller among them, which then takes its
  // position lock) under its own lock: its last position is read without holding ours.
  const PositionRecord position = LastValidOfManager();
  if (requireValid && position.fixStatus != PositionRecord::kValidFix) return false;
  record.latitude = position.latitude;
  record.longitude = position.longitude;
  record.geocodeType = 1;
  ce::SYSTEMTIME now{};
  ce::GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof(name), "%d.%d.%d, %d:%.2d", now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute);
  record.SetName(name);
  return true;
}
