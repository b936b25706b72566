// The destination controller as form factory: the menu, the area and the keyboard form that the
// workflow state names, and their clean-up.
#include <cstring>
#include <string>

#include "app/SettingsAccess.h"
#include "app/screen/IInputArea.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/KeyboardRequest.h"
#include "app/frame/IVoiceInputService.h"
#include "app/screen/ScreenForm.h"
#include "destination/agents/AgentListScreen.h"
#include "destination/agents/CoordinateInfoScreen.h"
#include "destination/controller/DestinationForms.h"
#include "destination/controller/DestinationSC.h"
#include "destination/screens/DestinationInfoForm.h"
#include "destination/screens/RouteInfoScreen.h"
#include "destination/progress/DestinationProgressForm.h"
#include "destination/lists/AmbiguityListForm.h"
#include "destination/lists/DestinationListModel.h"
#include "destination/tourplan/TourPlanList.h"
#include "destination/routeoptions/RouteOptionsScreen.h"
#include "destination/voiceinput/VoiceScreens.h"
#include "engine/Lockable.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "routing/request/RouteRequestManager.h"

namespace {

constexpr const char* kSelectMenu = "DPrevSelectMenu";
// CreateCountryArea opens the form under this name and DestroyArea closes it under the same one,
// so both read the constant.
constexpr const char* kStartOfTour = "SpecifyStartScreen";
constexpr const char* kProgressArea = "AgentProgressArea";
constexpr const char* kTripInfoView = "TripInfoView";
// The origin of a destination that no search service produced.
constexpr std::int32_t kNoSearchService = 255;
// The remembered focus of the destination start.
constexpr int kStartFocus = 11;

// The small screens of single areas: the request choice, the favourite about to be deleted, the
// question before a destination from a search service is taken, and the voice screens.
struct SmallArea {
  int type;
  const char* form;
  bool clickDispatcher;  // the form's taps switch the unit's area; else the form takes its own
  // When this is set and voiceInput_ is null, CreateArea builds no screen and returns null.
  bool needsVoice;       // only a device with a recogniser shows it
};

// CreateArea searches this table before anything else, so a type listed here does not reach its
// switch. A new row also needs a case in CreateSmallScreen, otherwise it opens with a bare
// ScreenForm.
constexpr SmallArea kSmallAreas[] = {
    {13, AgentListScreen::kFormName, false, false},
    {27, CoordinateInfoScreen::kFormName, false, false},
    {34, OffboardConfirmScreen::kFormName, false, false},
    {43, VoiceInfoScreen::kFormName, true, false},
    {45, VoiceErrorScreen::kFormName, true, true},
};

// Null means that the type is not in the table. CreateArea and DestroyArea rely on that to go on
// to their next group of types.
const SmallArea* FindSmallArea(int type) {
  for (const SmallArea& area : kSmallAreas) {
    if (area.type == type) return &area;
  }
  return nullptr;
}

// The screens that show one destination, by area type.
struct InfoArea {
  int type;
  const char* form;
};

// CreateInfoForm picks the screen for these rows: type 17 gets a DestinationInfoForm, 35 a
// RouteInfoChoiceScreen and 24 a RouteInfoScreen.
constexpr InfoArea kInfoAreas[] = {
    {17, "AmbiguityListEntryInfoArea"},
    {24, "ContinueRouteArea"},
    {35, "ExternalDestinationArea"},
};

const InfoArea* FindInfoArea(int type) {
  for (const InfoArea& area : kInfoAreas) {
    if (area.type == type) return &area;
  }
  return nullptr;
}

// The keyboard of a pending field: the field after it and the specs of both keyboard kinds.
struct PendingKeyboard {
  // The value OpenPendingKeyboard writes to freeInput_.inputField once it has asked for this
  // keyboard, so that its next call finds the following field.
  int next;
  const char* phone;
  const char* standard;
};

constexpr PendingKeyboard kCityKeyboard = {4, "1,PhoneAlphaBig,City,900.phonekeyboard,PhoneContInputKeyboard",
                                           "1,AlphaBig,City,900.standardkeyboard,VLMContInputKeyboard"};
// This keyboard ends its chain: with poiInput still set, field 2 selects no further keyboard and
// the entry goes on.
constexpr PendingKeyboard kPoiNameKeyboard = {2, "1,PhoneAlphaBig,poiname,907.phonekeyboard,PhoneContInputKeyboard",
                                              "1,AlphaBig,poiname,907.standardkeyboard,VLMContInputKeyboard"};
constexpr PendingKeyboard kStreetKeyboard = {2, "1,PhoneAlphaBig,Street,901.phonekeyboard,PhoneContInputKeyboard",
                                             "1,AlphaBig,Street,901.standardkeyboard,VLMContInputKeyboard"};
constexpr PendingKeyboard kHouseNumberKeyboard = {
    1, "1,PhoneKeyboardBlockNumeric,Hnr,903.phonekeyboard,PhoneContInputKeyboard",
    "1,Numeric,Hnr,903.standardkeyboard,VLMContInputKeyboard"};
constexpr PendingKeyboard kSideStreetKeyboard = {
    3, "1,PhoneAlphaBig,Sidestreet,905.phonekeyboard,PhoneContInputKeyboard",
    "1,AlphaBig,Sidestreet,905.standardkeyboard,VLMContInputKeyboard"};

// The keyboard areas: the keyboard with and without assisted input and the key block, each for
// the phone and the standard keyboard.
struct KeyboardArea {
  int type;
  // Null in the row of type 39, whose assisted keyboard CreateKeyboardArea names itself. That
  // method tests only this member before it uses either assisted name, so a row must set both or
  // neither.
  const char* assistedPhone;
  const char* assistedStandard;
  const char* blockPhone;
  const char* blockStandard;
};

// These two serve any keyboard area while the input is not assisted, and types 40 and 42 even
// while it is.
constexpr const char* kContPhone = "phonekeyboard,PhoneContInputKeyboard";
constexpr const char* kContStandard = "standardkeyboard,VLMContInputKeyboard";

// Type 41 lies in the range 36 to 42 that CreateArea treats as keyboards but has no row. For it
// the unit is asked for no keyboard, and only the address keyboard's area opens.
constexpr KeyboardArea kKeyboardAreas[] = {
    {36, "phonekeyboard,AssistedCountryPhoneInputKeyboard", "standardkeyboard,VLMAssistedCountryKeyboard",
     "PhoneAlphaBig,City,900", "AlphaBig,City,900"},
    {37, "phonekeyboard,AssistedCountryPhoneInputKeyboard", "standardkeyboard,VLMAssistedCountryKeyboard",
     "PhoneKeyboardBlockNumeric,ZipCode,902", "Symbolic,ZipCode,902"},
    {38, "phonekeyboard,AssistedPhoneInputKeyboard", "standardkeyboard,VLMAssistedKeyboard", "PhoneAlphaBig,Street,901",
     "AlphaBig,Street,901"},
    {39, nullptr, nullptr, "PhoneAlphaBig,Sidestreet,905", "AlphaBig,Sidestreet,905"},
    {40, kContPhone, kContStandard, "PhoneKeyboardBlockNumeric,Hnr,903", "Numeric,Hnr,903"},
    {42, kContPhone, kContStandard, "PhoneAlphaBig,poiname,907", "AlphaBig,poiname,907"},
};

const KeyboardArea* FindKeyboardArea(int type) {
  for (const KeyboardArea& area : kKeyboardAreas) {
    if (area.type == type) return &area;
  }
  return nullptr;
}

// A keyboard area shows the keyboard in the unit's area, never the driving hint.
KeyboardRequest KeyboardAreaRequest() {
  // Opening and closing a keyboard area both build their request here, so the address keyboard is
  // given the same values each time.
  KeyboardRequest request;
  request.show = true;
  request.ownArea = true;
  request.drivingHint = false;
  return request;
}

// A form left with the focus on one of these three elements, or without a first element name, does
// not replace the focus remembered before.
bool IsKeptFocus(const char* name) {
  return name != nullptr && std::strcmp(name, "NextButton") != 0 && std::strcmp(name, "PrevButton") != 0 &&
         std::strcmp(name, "CountryCodeTextListBox") != 0;
}

}  // namespace

// Null stands for a type without a menu, such as 1 or 8, and CreateMenu then opens nothing.
const char* DestinationSC::MenuFormName(int type) const {
  switch (type) {
    case 0: return "DestinationExitMenu";
    case 2: return kSelectMenu;
    case 3: return "PrevNextMenu";
    case 4: return "PrevNextSaveMenu";
    case 5: return "PrevNextDeleteMenu";
    case 6: return "CancelRetryMenu";
    case 7: return "YesNoMenu";
    case 9: return "ConnectCancelMenu";
    default: return nullptr;
  }
}

// The form is opened first, then entered in menuForms_, and last its elements are enabled from the
// current state. When no form opens, nothing is entered, so DestroyMenu has nothing to undo.
SkinForm* DestinationSC::CreateMenu(int type, const AreaRect& rect) {
  const char* name = MenuFormName(type);
  if (name == nullptr) return nullptr;
  SkinForm* form = DestinationForms::OpenPlain(host_, name, rect, nullptr);
  // A skin without the select menu shows the plain one.
  if (form == nullptr && type == 2) {
    // The type changes along with the name, because the switch below enables elements 65 and 58
    // for type 3 but does nothing for type 2.
    type = 3;
    name = MenuFormName(type);
    form = DestinationForms::OpenPlain(host_, name, rect, nullptr);
  }
  if (form == nullptr) return nullptr;
  // The name actually opened is kept with the form. DestroyMenu cannot derive it from the type,
  // since a menu asked for as type 2 may have been opened as type 3.
  menuForms_[form] = name;
  switch (type) {
    case 0:
    case 3:
    case 4:
    case 5:
      host_->EnableElement(name, 65, true, true);
      host_->EnableElement(name, 58, IsNextAllowed(), true);
      // Element 78 is touched in menu type 4 alone, and is enabled only if the workflow is in
      // state 11 when the menu is made.
      if (type == 4) host_->EnableElement(name, 78, state_ == 11, true);
      break;
    case 6:
      host_->EnableElement(name, 73, true, true);
      // In state 21 the element is enabled whatever the two flags say; in other states both must
      // be set. With retryAllowed_ true but requestIdle_ false, state 20 disables it and state 21
      // enables it.
      host_->EnableElement(name, 74, (retryAllowed_ && requestIdle_) || state_ == 21, true);
      break;
    case 9:
      host_->EnableElement(name, 80, true, true);
      host_->EnableElement(name, 65, true, true);
      break;
    default:
      break;
  }
  return form;
}

// The form pointer alone decides. A form that is not in the map, or was closed before, is left
// alone, so a second call does nothing.
void DestinationSC::DestroyMenu(int, SkinForm* form) {
  auto open = menuForms_.find(form);
  if (open == menuForms_.end()) return;
  // The name passed here lives in the map entry, so the entry may be erased only after the form is
  // closed.
  DestinationForms::Close(host_, open->second.c_str(), form);
  menuForms_.erase(open);
}

// The type is looked up in the small areas, then the information areas, then the keyboard range,
// and last in the switch. Null is not necessarily a failure: type 11 returns it when a pending
// keyboard is handled instead. DestroyArea must know how to close whatever is opened here.
SkinForm* DestinationSC::CreateArea(int type, const AreaRect& rect) {
  // Until the new form is complete, areaForm_ is null and does not point to the form of the area
  // before.
  areaForm_ = nullptr;
  SkinForm* form = nullptr;
  if (const SmallArea* area = FindSmallArea(type)) {
    if (!area->needsVoice || voiceInput_ != nullptr) {
      ScreenForm* screen = CreateSmallScreen(type);
      // The dynamic_cast yields null for a screen that handles no messages, and the form is then
      // opened without a handler.
      SkinMessageHandler* handler = area->clickDispatcher ? static_cast<ClickDispatcher*>(this)
                                                          : dynamic_cast<SkinMessageHandler*>(screen);
      form = DestinationForms::OpenForm(host_, area->form, screen, rect, handler);
    }
    if (type == 43) voiceInfo_ = form;
  } else if (const InfoArea* info = FindInfoArea(type)) {
    form = DestinationForms::OpenForm(host_, info->form, CreateInfoForm(type), rect, nullptr);
  } else if (type >= 36 && type <= 42) {
    form = CreateKeyboardArea(type, rect);
  } else {
    switch (type) {
      case 11:
        form = CreateStartArea(rect);
        break;
      case 12:
        form = contacts_.CreateForm(type, rect);
        // The chosen model switches to this list even when no form could be created.
        chosen_ = &contacts_;
        break;
      case 25:
      case 26: {
        // One operand is cast to the shared base class so that the conditional yields a reference
        // to it. The list is used in place, and chosen_ can keep its address after this block
        // ends.
        StoreListModel& list = type == 25 ? static_cast<StoreListModel&>(recent_) : stored_;
        form = list.CreateForm(type, rect);
        chosen_ = &list;
        break;
      }
      case 14:
        form = OpenProgress(rect);
        // Kept in addition to areaForm_. DestroyArea compares the closed form with this pointer to
        // know when to forget it.
        progressForm_ = form;
        break;
      case 18:
      case 19:
        form = OpenRouteOptions(type, rect);
        break;
      case 21:
      case 22:
        form = OpenMessage(type, rect);
        break;
      case 20:
      case 48:
        form = DestinationForms::OpenPlain(host_, type == 20 ? "ConfirmConnectionArea" : "TourOptionsArea", rect,
                                           static_cast<ClickDispatcher*>(this));
        break;
      case 28:
        form = CreateCountryArea(rect);
        break;
      case 29:
      case 30:
      case 31:
        form = poiController_.CreateForm(type, rect);
        chosen_ = &poi_;
        break;
      case 32:
        // Unlike the start area of type 11, this one does not put back the remembered focus.
        form = OpenFreeTarget(rect, false);
        break;
      case 44:
        // Only a device with a recogniser has voice input screens.
        if (voiceInput_ != nullptr) {
          // The call stands to the left of the || so that it is made even when the flag is already
          // set. Once a registration has succeeded, a later refusal does not reset the flag.
          listeningForVoice_ = voiceInput_->AddListener(this) || listeningForVoice_;
          form = voiceController_.CreateForm(type, rect);
        }
        break;
      case 47:
        form = stopOver_.CreateForm(type, rect);
        break;
      case 10: {
        auto* list = new TourPlanList(tourPlan_, positions_);
        list->SetController(this);
        // The list is passed twice, as the form and as the handler of its own messages.
        form = DestinationForms::OpenForm(host_, TourPlanList::kFormName, list, rect, list);
        tourPlanList_ = form;
        break;
      }
      case 46:
        form = DestinationForms::OpenForm(host_, kTripInfoView, new ScreenForm(), rect, nullptr);
        break;
      case 15:
      case 16: {
        auto* list = new AmbiguityListForm(ActiveListModel(), positions_);
        list->SetSettings(settings_);
        form = DestinationForms::OpenForm(host_, AmbiguityListForm::kFormName, list, rect, list);
        // OnItemsReady casts this pointer back to AmbiguityListForm to announce new results, so it
        // must not outlive the form. DestroyArea clears it.
        ambiguityForm_ = form;
        break;
      }
      default:
        break;
    }
  }
  areaForm_ = form;
  return form;
}

// Builds the screen with its content set but does not open it; CreateArea does that under the name
// from kSmallAreas.
ScreenForm* DestinationSC::CreateSmallScreen(int type) {
  switch (type) {
    case 13:
      return new AgentListScreen(agentList_);
    case 27: {
      auto* screen = new CoordinateInfoScreen();
      screen->SetRecord(&stored_.GetLoadedRecord());
      return screen;
    }
    case 34: {
      auto* screen = new OffboardConfirmScreen();
      // An origin of 255 gives false, any other value, such as 3, gives true.
      screen->SetDestinationFromService(workingRecord_.origin != kNoSearchService);
      return screen;
    }
    case 43: {
      auto* screen = new VoiceInfoScreen();
      screen->SetTextsForState(state_);
      return screen;
    }
    case 45: {
      auto* screen = new VoiceErrorScreen();
      // The service's first slot reports the recogniser's state.
      const bool stateOne = voiceInput_ != nullptr && voiceInput_->Reserved0() == 1;
      // Only a reported value of 1 selects the first text; any other value gives the second.
      screen->SetErrorTextId(stateOne ? VoiceErrorScreen::kStateOneText : VoiceErrorScreen::kOtherStateText);
      return screen;
    }
    default:
      return new ScreenForm();
  }
}

ScreenForm* DestinationSC::CreateInfoForm(int type) {
  DestinationRecord* current = GetCurrentRecord();
  if (type != 17) {
    // Both pointers convert to one common type, so the two calls below serve either screen.
    auto* screen = type == 35 ? new RouteInfoChoiceScreen() : new RouteInfoScreen();
    screen->SetDestination(current);
    screen->SetPositionManager(positions_);
    return screen;
  }
  auto* form = new DestinationInfoForm(current, positions_, listEntry_);
  form->SetNotice(PartlyFoundNotice(current), PartlyFoundNotice(current, true));
  DestinationListModel* model = ActiveListModel();
  form->SetAlternativeAvailable(model != nullptr && model->IsAlternativeAvailable());
  const int mode = tourPlan_.GetMode();
  const bool lastOfRoundTrip = mode == 2 && tourPlan_.GetCurrentIndex() == tourPlan_.GetLastIndex() &&
                               tourPlan_.IsElementValid(0);
  // Modes 0 and 3 do not count as a tour element, nor does the last stop in mode 2 while element 0
  // is valid. With mode 2, last index 4 and a valid element 0, index 4 gives false and index 2
  // gives true.
  form->SetTourElement(!(mode == 0 || mode == 3 || lastOfRoundTrip));
  return form;
}

// The free input's controller closes the form it opened; any other form in its areas is closed as
// the placeholder it stands for.
void DestinationSC::CloseFreeInput(int type, SkinForm* form) {
  // The null test keeps a null form from matching a free input that has no form open.
  if (form != nullptr && form == freeInput_.GetForm()) {
    freeInput_.DestroyForm(type, form);
  } else {
    DestinationForms::Close(host_, DestinationForms::kPlaceholderArea, form);
  }
}

// The order matters: the address input is prepared, the form is created, the input flags are set
// for an address, and then the stored record is copied over the working one. Area 32, the
// destination start and the fallback of the country area all come through here.
SkinForm* DestinationSC::OpenFreeTarget(const AreaRect& rect, bool restoreFocus) {
  // A request is selected for the records below, and the assisted input has its address input.
  Record("address input made sure of");
  // The result is not used, so the form opens even when no address input could be made.
  // RelayAddressText then simply stores the typed text.
  EnsureAddressInput();
  // The form is created as type 11 whichever area asked for it, 32 included.
  SkinForm* form = freeInput_.CreateForm(11, rect);
  // The free input decides from the input method (or its form) whether the engine assists. Its
  // fields are the address's again: a nearby search made from it before (POI input) does not
  // turn the city's next field into a POI name.
  freeInput_.assistedInput = freeInput_.assistedMode;
  freeInput_.poiInput = false;
  workingRecord_.CopyAssign(freeTarget_.record);
  // The current record is overwritten as well, so that it and workingRecord_ both hold the stored
  // entry. Without a current record only workingRecord_ gets it.
  if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
  // Counterpart of the RememberFormName call in DestroyArea, under the same key.
  if (form != nullptr && restoreFocus) ReleaseFormName(kStartFocus, form);
  chosen_ = &freeTarget_;
  return form;
}

SkinForm* DestinationSC::CreateStartArea(const AreaRect& rect) {
  listEntry_ = true;
  // The later assignment wins: with "Austria" chosen here and "Italy" confirmed on the country
  // screen, the entry starts with "Italy".
  if (!freeCountry_.chosenCountry.IsEmpty()) freeTarget_.countryText = freeCountry_.chosenCountry;
  // A country confirmed on the country screen is the one the free input starts with.
  if (countryInput_.countryConfirmed) {
    freeInput_.countryName = countryInput_.freeCountry;
    freeTarget_.countryText = countryInput_.freeCountry;
  }
  // With a keyboard still pending no form is opened for the area, and the caller gets null.
  if (freeTarget_.keyboardPending) {
    OpenPendingKeyboard();
    return nullptr;
  }
  return OpenFreeTarget(rect, true);
}

// Each call handles one field and moves inputField on. For an address the values run 0 (city), 4
// (street), 2 (house number), 1. No keyboard belongs to 1, so that call performs action 58 and
// clears keyboardPending.
void DestinationSC::OpenPendingKeyboard() {
  const PendingKeyboard* keyboard = nullptr;
  const int field = freeInput_.inputField;
  if (field == 0) {
    keyboard = &kCityKeyboard;
  } else if (field == 4) {
    // The same field value serves both entries, and poiInput tells the name of a POI from a
    // street.
    keyboard = freeInput_.poiInput ? &kPoiNameKeyboard : &kStreetKeyboard;
  } else if (field == 2 && !freeInput_.poiInput && !freeTarget_.streetText.IsEmpty()) {
    // Reached only with a street in the entry; category 101 asks for a side street in place of the
    // house number.
    keyboard = poiCategory_ == 101 ? &kSideStreetKeyboard : &kHouseNumberKeyboard;
  } else if (field > 4) {
    // Values above 4 change nothing, and keyboardPending stays set.
    return;
  }
  if (keyboard == nullptr) {
    // Nothing more to type: the entry goes on.
    const bool noStreet = field == 2 && !freeInput_.poiInput && freeTarget_.streetText.IsEmpty();
    // noStreet is worked out before this call, so that nothing the action does to the input can
    // change it.
    PerformOwnAction("58");
    freeTarget_.keyboardPending = false;
    // The pending text is dropped only when an address entry stopped at field 2 for want of a
    // street. An entry that ended after its house number keeps it.
    if (noStreet) freeTarget_.pendingText = String();
    return;
  }
  InvokeOpenKeyboard(PhoneKeyboard() ? keyboard->phone : keyboard->standard, nullptr);
  // Moving on before the keyboard is chosen would skip a field, because the choice above depends
  // on the old value.
  freeInput_.inputField = keyboard->next;
}

// Any setting other than exactly "standardkeyboard" counts as the phone keyboard. Without settings
// the default stands and the result is false.
bool DestinationSC::PhoneKeyboard() {
  std::u16string keyboard = u"standardkeyboard";
  if (settings_ != nullptr) settings_->ReadString(u"CommonSettings", u"Keyboard", keyboard, u"standardkeyboard");
  return keyboard != u"standardkeyboard";
}

// There are three outcomes: the start screen of a tour, the country input, or the free input in
// their place. The two flags record which one was opened, because DestroyArea must close it in a
// matching way.
SkinForm* DestinationSC::CreateCountryArea(const AreaRect& rect) {
  // Both flags are cleared first, so a fall through to the free input leaves both false, which
  // DestroyArea takes as the sign for CloseFreeInput.
  tourStartShown_ = false;
  countryShown_ = false;
  if (tourPlan_.GetMode() == TourPlanModel::kModeTour && tourPlan_.GetCurrentIndex() == 0) {
    tourStartShown_ = true;
    return DestinationForms::OpenPlain(host_, kStartOfTour, rect, static_cast<ClickDispatcher*>(this));
  }
  // No form from the country input is an expected case and leads to the destination start below.
  if (SkinForm* form = countryInput_.CreateForm(28, rect)) {
    countryShown_ = true;
    chosen_ = &freeCountry_;
    return form;
  }
  listEntry_ = true;
  freeTarget_.title = 30001;
  // The unit shows the destination start in its place, filled from the stored input.
  areaType_ = 11;
  return OpenFreeTarget(rect, true);
}

// The unit is asked for the key layout first, and then the address keyboard opens the area's form.
// Without userData_ or a table row only the second step is taken.
SkinForm* DestinationSC::CreateKeyboardArea(int type, const AreaRect& rect) {
  const KeyboardRequest request = KeyboardAreaRequest();
  const KeyboardArea* area = FindKeyboardArea(type);
  if (area != nullptr && userData_ != nullptr) {
    const bool phone = PhoneKeyboard();
    if (type == 39 && freeInput_.assistedInput) {
      // The assisted side street has one keyboard, whatever the setting.
      userData_->OpenKeyboard("standardkeyboard,VLMAssistedKeyboard", "AlphaBig,Sidestreet,905", 2, nullptr);
    } else {
      // For example, type 38 with assisted input and the phone setting gives
      // "phonekeyboard,AssistedPhoneInputKeyboard" with the block "PhoneAlphaBig,Street,901".
      // Without assisted input the block stays the same and the keyboard is kContPhone.
      const char* keyboard = freeInput_.assistedInput && area->assistedPhone != nullptr
                                 ? (phone ? area->assistedPhone : area->assistedStandard)
                                 : (phone ? kContPhone : kContStandard);
      // DestroyArea passes the same 2 to CloseKeyboard, so the two values must change together.
      userData_->OpenKeyboard(keyboard, phone ? area->blockPhone : area->blockStandard, 2, nullptr);
    }
  }
  if (type == 36 || type == 37) addressKeyboard_.SetCountry(freeTarget_.countryValue, freeTarget_.countryText);
  SkinForm* form = addressKeyboard_.OpenKeyboardArea(request, rect);
  // The house number has a fixed set of characters, which can be sent at once without waiting for
  // the engine. OnNextCharsReady sends the same set in state 103.
  if (type == 40) NotifyHouseNumberLetters();
  if (type == 42) addressKeyboard_.ShowCityCenterAndPoiMatches();
  return form;
}

// Closes each form by the way it was opened, then drops the pointers kept to it. A null form
// returns at once and leaves the flags, the pointers and any changed route options as they are.
void DestinationSC::DestroyArea(int type, SkinForm* form) {
  if (form == nullptr) return;
  // The screen must store its values while it still exists, so this comes before any of the
  // closing calls below.
  if (auto* screen = dynamic_cast<ScreenForm*>(form)) screen->OnStore();
  switch (type) {
    case 11:
      // The element name is read from the form itself, so this has to happen before the form is
      // closed.
      if (IsKeptFocus(FirstFormElementName(form))) RememberFormName(kStartFocus, form);
      CloseFreeInput(type, form);
      break;
    case 12:
      contacts_.DestroyForm(type, form);
      break;
    case 25:
      recent_.DestroyForm(type, form);
      break;
    case 26:
      stored_.DestroyForm(type, form);
      break;
    case 28:
      if (tourStartShown_) {
        DestinationForms::Close(host_, kStartOfTour, form);
      } else if (countryShown_) {
        countryInput_.DestroyForm(type, form);
      } else {
        // Reached when CreateCountryArea fell back to the free input, whose form may instead be
        // closed under type 11. Both cases end in CloseFreeInput.
        CloseFreeInput(type, form);
      }
      tourStartShown_ = countryShown_ = false;
      break;
    case 29:
    case 30:
    case 31:
      poiController_.DestroyForm(type, form);
      break;
    case 32:
      CloseFreeInput(type, form);
      break;
    case 14:
      DestinationForms::Close(host_, kProgressArea, form);
      break;
    case 18:
    case 19:
      DestinationForms::Close(host_, RouteOptionsFormName(type), form);
      break;
    case 21:
    case 22:
      DestinationForms::Close(host_, MessageFormName(type), form);
      break;
    case 33:
      DestinationForms::Close(host_, "RouteOptionsAreaOffboard", form);
      break;
    case 44:
      voiceController_.DestroyForm(type, form);
      delete form;
      break;
    case 47:
      stopOver_.DestroyForm(type, form);
      break;
    case 10:
      DestinationForms::Close(host_, TourPlanList::kFormName, form);
      break;
    case 46:
      DestinationForms::Close(host_, kTripInfoView, form);
      break;
    case 15:
    case 16:
      DestinationForms::Close(host_, AmbiguityListForm::kFormName, form);
      break;
    case 20:
    case 48:
      DestinationForms::Close(host_, type == 20 ? "ConfirmConnectionArea" : "TourOptionsArea", form);
      break;
    default:
      if (type >= 36 && type <= 42) {
        if (userData_ != nullptr) userData_->CloseKeyboard(2);
        addressKeyboard_.CloseKeyboardArea(KeyboardAreaRequest(), form);
        // A chosen name waits until the keyboard area it belongs to closes. A name kept for area
        // 38 goes to assistedStreet when 38 closes, while closing 37 leaves it waiting.
        if (chosenName_.area == type) {
          (type == 36 ? freeInput_.assistedCity : freeInput_.assistedStreet) = String(chosenName_.name.c_str());
          // Emptied so that the name is applied once and does not overwrite the text of a later
          // entry.
          chosenName_ = {};
        }
      } else if (const InfoArea* info = FindInfoArea(type)) {
        DestinationForms::Close(host_, info->form, form);
      } else if (const SmallArea* area = FindSmallArea(type)) {
        DestinationForms::Close(host_, area->form, form);
      } else {
        DestinationForms::Close(host_, DestinationForms::kPlaceholderArea, form);
      }
      break;
  }
  // The form is already closed here, so from now on its pointer is only compared and must not be
  // followed.
  if (form == tourPlanList_) tourPlanList_ = nullptr;
  if (form == progressForm_) progressForm_ = nullptr;
  if (form == ambiguityForm_) ambiguityForm_ = nullptr;
  if (form == voiceInfo_) voiceInfo_ = nullptr;
  // Applied last, when the options screen has stored its values and is closed.
  if (type == 19) ApplyChangedOptions();
  areaForm_ = nullptr;
}

SkinForm* DestinationSC::OpenProgress(const AreaRect& rect) {
  auto* form = new DestinationProgressForm();
  form->SetStatusTable(statusTable_);
  form->SetProgressState(&progress_);
  form->SetGuidanceInfo(guidance_);
  SkinForm* opened = DestinationForms::OpenForm(host_, kProgressArea, form, rect, nullptr);
  // A form that could not be opened no longer shows the state.
  if (opened == nullptr) progress_.SetForm(nullptr);
  return opened;
}

const char* DestinationSC::MessageFormName(int type) {
  return type == 21 ? "ConfirmRouteCalculationArea" : "ShowAgentErrorArea";
}

SkinForm* DestinationSC::OpenMessage(int type, const AreaRect& rect) {
  // The message (element 2) is the text the calculation control chose last.
  auto* form = new ScreenForm();
  // When the skin has no text for the id, the form still opens, with element 2 not set.
  if (const char* text = SkinText(messageTextId_)) form->AddElementText(2, text);
  return DestinationForms::OpenForm(host_, MessageFormName(type), form, rect,
                                   type == 21 ? static_cast<ClickDispatcher*>(this) : nullptr);
}

const char* DestinationSC::RouteOptionsFormName(int type) {
  return type == 19 ? "RouteOptionsAreaMapMenu" : "RouteOptionsArea";
}

SkinForm* DestinationSC::OpenRouteOptions(int type, const AreaRect& rect) {
  // What the map menu's options change is handed to the guided route when the area closes.
  if (type == 19) routeOptions_.changed = false;
  auto* screen = new RouteOptionsScreen();
  DestinationRecord* destination = GetCurrentRecord();
  const int last = tourPlan_.GetLastIndex();
  // Without a current record the last tour element stands in, if it is valid and not element 0.
  // With a last index of 3, element 3 is used; with 0, the destination stays null.
  if (destination == nullptr && last > 0 && tourPlan_.IsElementValid(last)) destination = tourPlan_.GetElement(last);
  screen->SetDestination(destination);
  // The screen gets the controller's own options, the object that ApplyChangedOptions reads after
  // the area has closed.
  screen->SetRouteOptions(&routeOptions_);
  screen->SetSettings(settings_);
  screen->SetTmc(tmc_);
  return DestinationForms::OpenForm(host_, RouteOptionsFormName(type), screen, rect, screen);
}

void DestinationSC::ApplyChangedOptions() {
  GuidanceInfo* guidance = guidance_;
  // Without guidance the changed flag stays set, and it is cleared when the map menu's options are
  // next opened.
  if (!routeOptions_.changed || guidance == nullptr) return;
  // The request whose route is followed: the one in progress only calculates.
  if (guidance->lock) guidance->lock->Lock();
  // The lock, where there is one, covers this lookup alone and is released before the request is
  // called.
  RouteRequestManager* active = screen_readings::GetActiveRouteRequest(*guidance);
  if (guidance->lock) guidance->lock->Unlock();
  if (active == nullptr) return;
  // The options go in before the event, so that the request already holds the new values when it
  // handles it.
  active->SetRouteOptions(routeOptions_);
  active->OnEvent(4, 0);
  // Cleared only after the handover, so leaving early does not mark the change as applied.
  routeOptions_.changed = false;
}

// Here the caller's request decides how the keyboard shows, whereas a keyboard area uses the fixed
// KeyboardAreaRequest. The unit's OpenKeyboard is not called on this path.
SkinForm* DestinationSC::CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) {
  return addressKeyboard_.OpenKeyboardArea(request, rect);
}

// Takes the caller's request as CreateKeyboardForm does, and makes no CloseKeyboard call, since
// that path opened none.
void DestinationSC::DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) {
  addressKeyboard_.CloseKeyboardArea(request, form);
}
