// What the destination controller's map commands ask of the map screen: its menu, its view kept
// for the way back, a location shown in the middle, and the whole route when it is ready. The program hands the map screen's unit
// over through the adapter below; tests give a fake.
#pragma once

#include <cstdint>

class MapPoint;
class MapViewArea;

class LocationMapView {
 public:
  virtual ~LocationMapView() = default;
  // False while the map has no view controller (before its first activation).
  virtual bool HasController() = 0;
  virtual std::uint8_t GetViewFlags() = 0;
  virtual void SetMenu(int menuType) = 0;
  virtual void SavePendingView() = 0;
  // Centres the map on the point; false when it could not.
  virtual bool ShowPosition(const MapPoint& point) = 0;
  // Fits the map to the route and the vehicle; false when it could not.
  virtual bool ShowRouteOverview() = 0;
};

// The map screen's unit as the controller's map view.
class MapViewAreaLocation : public LocationMapView {
 public:
  explicit MapViewAreaLocation(MapViewArea& area) : area_(area) {}
  bool HasController() override;
  std::uint8_t GetViewFlags() override;
  void SetMenu(int menuType) override;
  void SavePendingView() override;
  bool ShowPosition(const MapPoint& point) override;
  bool ShowRouteOverview() override;

 private:
  MapViewArea& area_;
};
