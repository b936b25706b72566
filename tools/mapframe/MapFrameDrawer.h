// One map frame drawn the way the map view draws it: a render engine of a running navigation
// engine with the program's drawing style, drawing through the map canvas adapter into a 5:6:5
// surface. The map pictures of the tests, the map render benchmark and the mapframe tool use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "graphics/raster/GfxRect.h"
#include "render/MapViewSettings.h"

class MapCanvasAdapter;
class MapFonts;
class MapRenderApi;
class NavEngine;
class Surface;

struct MapFrameView {
  GeoCoord centre;
  int zoom = 5;  // metres per pixel
  int heading = 0;
  bool perspective = false;
  bool night = false;
  bool route = true;  // with the route layer
  bool areas = true;  // with the area layer
  bool pois = false;     // with the POI layer (the host's POI types and icons)
  bool traffic = false;  // with the traffic layer (the host's traffic event types and icons)
  bool items = false;    // with the map item layer (the items the host placed)
  bool everyActiveLayer = false;  // every layer the engine has active instead of the flags above
};

// A text the renderer drew: road names and the texts of icons.
struct DrawnText {
  std::string text;
  GfxRect rect;
  int angle = 0;
};

class MapFrameDrawer {
 public:
  // Layer ids: roads, areas (overview layer below the roads), POIs, traffic, route, map items.
  static constexpr int kRoadLayer = 3;
  static constexpr int kAreaLayer = 4;
  static constexpr int kPoiLayer = 5;
  static constexpr int kTrafficLayer = 6;
  static constexpr int kRouteLayer = 7;
  static constexpr int kItemLayer = 8;

  MapFrameDrawer();
  ~MapFrameDrawer();
  MapFrameDrawer(const MapFrameDrawer&) = delete;
  MapFrameDrawer& operator=(const MapFrameDrawer&) = delete;

  // Fonts, surface, canvas and a render engine of the navigation engine; false with a message.
  bool Start(NavEngine* engine, int width, int height, std::string* error);
  // Clears the surface to the style's background and draws one frame; false when the render
  // engine refused the request or did not finish within the time limit.
  bool Draw(const MapFrameView& view, int timeoutMs = 60000);
  // The view settings of a request for the view.
  MapViewSettings Settings(const MapFrameView& view) const;
  // The screen pixel of a map point in the last frame's geometry; false when it is not visible.
  bool Project(std::int32_t x, std::int32_t y, std::int32_t& px, std::int32_t& py) const;
  bool WritePng(const std::string& path) const;
  // The colour at a pixel, as red, green and blue bytes of the 5:6:5 value.
  std::uint32_t PixelAt(int x, int y) const;

  // Milliseconds the renderer drew the last frame (its steps on the worker, without the layers'
  // queries), and of that the placement and drawing of labels and icons.
  double DrawingMs() const;
  double LabelMs() const;
  // The texts of the last frame, in drawing order.
  const std::vector<DrawnText>& Texts() const;

  Surface* GetSurface() const { return surface_; }
  MapCanvasAdapter* GetCanvas() const;
  MapRenderApi* GetApi() const { return api_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  class Listener;
  class Canvas;

  NavEngine* engine_ = nullptr;
  std::unique_ptr<MapFonts> fonts_;
  Surface* surface_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<Listener> listener_;
  MapRenderApi* api_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool perspective_ = false;  // of the last frame
};
