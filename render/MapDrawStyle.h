// The colours, widths and images of everything the renderer draws. Every query answers true when
// the caller may draw with its values; a class whose query answers false is not drawn.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

class MapIcon;

class MapDrawStyle {
 public:
  virtual ~MapDrawStyle() = default;
  // Road class, zoom value, out width, out outline width (pixels), kind (low 4 bits of the record).
  virtual bool GetRoadStyle(int roadClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int kind) = 0;
  virtual bool GetRoadColours(int roadClass, int zoom, Colour& fill, Colour& outline) = 0;
  virtual bool GetDoubleRoadStyle(int roadClass, int zoom, std::uint16_t& width, std::uint16_t& outline) = 0;
  virtual bool GetShadowColours(int roadClass, int zoom, Colour& fill, Colour& outline) = 0;
  // Route class, zoom value, widths, kind, drawing mode of the view.
  virtual bool GetRouteStyle(int routeClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int kind,
                             int drawingMode) = 0;
  virtual bool GetRouteColours(int routeClass, int zoom, Colour& fill, Colour& outline) = 0;
  virtual bool GetAreaColours(int areaClass, int zoom, Colour& fill, Colour& outline) = 0;
  virtual bool GetAreaOutlineWidth(int areaClass, int zoom, std::uint16_t& width) = 0;
  virtual bool GetBackgroundColour(Colour& colour) = 0;
  // Label kind 1 icon texts, 2 road names.
  virtual bool GetLabelBackColour(int kind, Colour& colour) = 0;
  virtual bool GetLabelTextColour(int kind, Colour& colour) = 0;
  virtual bool GetArrowColours(int arrowClass, int zoom, int arrowKind, Colour& inner, Colour& border) = 0;
  virtual bool GetArrowSegmentStyle(int routeClass, int zoom, int segmentFlags, std::uint16_t& width,
                                    std::uint16_t& outline, int kind, int drawingMode) = 0;
  // Pixels behind and ahead of the manoeuvre.
  virtual bool GetArrowLengths(int arrowClass, int zoom, int unused, int& behind, int& ahead) = 0;
  virtual bool GetArrowHeadStyle(int arrowClass, int zoom, int& value) = 0;
  // The image drawn as the sky of the 3D view, or null.
  virtual const MapIcon* GetSkyImage() = 0;
  virtual std::uint32_t GetColourSet() = 0;
  virtual std::uint32_t GetNightFlag() = 0;
  // The night flag (0 day, 1 night) that picks the colours.
  virtual void SetNightFlag(std::uint32_t night) = 0;
  // A new style equal to this one, owned by the caller.
  virtual MapDrawStyle* Clone() const = 0;
};
