#include "destination/controller/DestinationForms.h"

#include <utility>

#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"

namespace DestinationForms {

namespace {

struct FormName {
  int type;
  const char* name;
};

// Menu types 1 and 8 have no form.
constexpr FormName kMenus[] = {
    {0, "DestinationExitMenu"}, {2, "DPrevSelectMenu"}, {3, "PrevNextMenu"},    {4, "PrevNextSaveMenu"},
    {5, "PrevNextDeleteMenu"},  {6, "CancelRetryMenu"}, {7, "YesNoMenu"},       {9, "ConnectCancelMenu"},
};

constexpr FormName kAreas[] = {
    {10, "TourPlanElementSelectionArea"},
    {11, "Free destination input"},
    {12, "Contacts list"},
    {13, "SelectAgentArea"},
    {14, "AgentProgressArea"},
    {15, "AmbiguityArea"},
    {16, "AmbiguityArea"},
    {17, "AmbiguityListEntryInfoArea"},
    {18, "RouteOptionsArea"},
    {19, "RouteOptionsAreaMapMenu"},
    {20, "ConfirmConnectionArea"},
    {21, "ConfirmRouteCalculationArea"},
    {22, "ShowAgentErrorArea"},
    {24, "ContinueRouteArea"},
    {25, "Recent destinations list"},
    {26, "Stored destinations list"},
    {27, "DestinationDeleteArea"},
    {28, "Country selection"},
    {29, "POI start"},
    {30, "POI by name"},
    {31, "POI around"},
    {32, "Free destination input, assisted"},
    {34, "ConfirmOffboardArea"},
    {35, "ExternalDestinationArea"},
    {36, "City keyboard"},
    {37, "Postcode keyboard"},
    {38, "Street keyboard"},
    {39, "Side street keyboard"},
    {40, "House number keyboard"},
    {41, "Keyboard"},
    {42, "POI name keyboard"},
    {43, "VoicInputScreen"},
    {44, "Voice input"},
    {45, "VoiceInputErrorScreen"},
    {46, "TripInfoView"},
    {47, "Stop-over list"},
    {48, "TourOptionsArea"},
};

template <std::size_t N>
const char* Find(const FormName (&table)[N], int type) {
  for (const FormName& entry : table) {
    if (entry.type == type) return entry.name;
  }
  return nullptr;
}

SkinForm* Open(ISkinHost* host, const char* form, int element, const char* name) {
  if (host == nullptr || name == nullptr) return nullptr;
  auto* controller = new ScreenForm();
  controller->AddElementText(element, name);
  if (!host->OpenForm(form, controller, nullptr, nullptr, nullptr, nullptr, 1)) {
    delete controller;
    return nullptr;
  }
  return controller;
}

void Close(ISkinHost* host, const char* form, SkinForm* controller) {
  if (controller == nullptr) return;
  if (auto* screen = dynamic_cast<ScreenForm*>(controller)) screen->OnStore();
  if (host != nullptr) host->CloseForm(form, 0);
  delete controller;
}

}  // namespace

const char* MenuName(int type) { return Find(kMenus, type); }
const char* AreaName(int type) { return Find(kAreas, type); }

SkinForm* OpenMenu(ISkinHost* host, int type, const AreaRect&) {
  return Open(host, kMenuForm, 1, MenuName(type));
}

void CloseMenu(ISkinHost* host, int, SkinForm* form) { Close(host, kMenuForm, form); }

SkinForm* OpenArea(ISkinHost* host, int type, const AreaRect&) {
  return Open(host, kAreaForm, 2, AreaName(type));
}

void CloseArea(ISkinHost* host, int, SkinForm* form) { Close(host, kAreaForm, form); }

}  // namespace DestinationForms
