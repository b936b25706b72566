/*
 * Creates the two GPS screens on request and opens them in the skin host of the navigation unit.
 * CreateArea remembers the host in host_, and DestroyArea uses it to close the form under the same
 * name before deleting it. The status screen gets a pointer to status_, so the factory must
 * outlive it.
 */
#include "devices/gpsscreens/GpsScreenFactory.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "app/screen/ISkinHost.h"
#include "devices/gpsscreens/GPSSimulationArea.h"
#include "devices/gpsscreens/GPSView.h"
#include "devices/gpsscreens/HorizonElement.h"
#include "skin/PriorityStateTable.h"

SkinForm* GpsScreenFactory::CreateArea(int type, const AreaRect& rect, NavigationMenu& unit) {
  host_ = unit.GetSkinHost();
  if (host_ == nullptr) return nullptr;
  ScreenForm* form = nullptr;
  SkinMessageHandler* handler = nullptr;
  const char* name = nullptr;
  if (type == 3) {
    form = new (std::nothrow) GPSView(unit.GetPositionSource(), &status_, PriorityStateTable::GetInstance());
    name = GPSView::kFormName;
  } else if (type == 4) {
    form = new (std::nothrow) GPSSimulationArea(unit.GetPositionSource(), player_ ? player_() : nullptr);
    name = GPSSimulationArea::kFormName;
  }
  // Covers an unknown area type as well as a failed allocation.
  if (form == nullptr) return nullptr;
  if (!host_->OpenForm(name, form, &rect, handler, nullptr, nullptr, 1)) {
    // A form the host did not open is still owned here.
    delete form;
    return nullptr;
  }
  return form;
}

void GpsScreenFactory::DestroyArea(int type, SkinForm* form) {
  const char* name = type == 3 ? GPSView::kFormName : type == 4 ? GPSSimulationArea::kFormName : nullptr;
  // Closed before the delete, so that the host is not asked to close a form that no longer exists.
  if (host_ != nullptr && name != nullptr) host_->CloseForm(name, 0);
  delete form;
}

void GpsScreenFactory::AddElementMakers(AppElementFactory& factory) {
  factory.AddElementMaker(HorizonElement::kClassName, [](SkinNode* node, AppElementFactory&) -> SkinElement* {
    return new (std::nothrow) HorizonElement(node);
  });
}
