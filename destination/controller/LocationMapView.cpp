/*
 * Forwards map requests to the area and asks it for its controller afresh on every call that needs
 * one; without a controller the flags read 0 and both show requests return false.
 */
#include "destination/controller/LocationMapView.h"

#include "engine/MapPoint.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewController.h"

bool MapViewAreaLocation::HasController() { return area_.GetController() != nullptr; }

std::uint8_t MapViewAreaLocation::GetViewFlags() {
  MapViewController* controller = area_.GetController();
  return controller != nullptr ? controller->GetViewFlags() : 0;
}

void MapViewAreaLocation::SetMenu(int menuType) { area_.SetMenu(menuType); }

void MapViewAreaLocation::SavePendingView() { area_.SavePendingView(); }

bool MapViewAreaLocation::ShowPosition(const MapPoint& point) {
  MapViewController* controller = area_.GetController();
  // The controller gets a pointer to this local copy, so the caller's point cannot change.
  MapPoint shown = point;
  return controller != nullptr && controller->ShowPosition(&shown);
}

bool MapViewAreaLocation::ShowRouteOverview() {
  MapViewController* controller = area_.GetController();
  return controller != nullptr && controller->ShowRouteOverview();
}
