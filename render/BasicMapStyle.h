// The drawing style the renderer makes when it is given none: constant answers and the map
// background (255, 238, 187).
#pragma once

#include "render/MapDrawStyle.h"

// Implements every query of MapDrawStyle, handing values back through reference arguments and
// permission to draw through the bool result. Its whole state is three plain integers, so a copied
// style shares nothing with its source.
class BasicMapStyle : public MapDrawStyle {
 public:
  bool GetRoadStyle(int roadClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int kind) override;
  bool GetRoadColours(int roadClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetDoubleRoadStyle(int roadClass, int zoom, std::uint16_t& width, std::uint16_t& outline) override;
  bool GetShadowColours(int roadClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetRouteStyle(int routeClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int kind,
                     int drawingMode) override;
  bool GetRouteColours(int routeClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetAreaColours(int areaClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetAreaOutlineWidth(int areaClass, int zoom, std::uint16_t& width) override;
  bool GetBackgroundColour(Colour& colour) override;
  bool GetLabelBackColour(int kind, Colour& colour) override;
  bool GetLabelTextColour(int kind, Colour& colour) override;
  bool GetArrowColours(int arrowClass, int zoom, int arrowKind, Colour& inner, Colour& border) override;
  bool GetArrowSegmentStyle(int routeClass, int zoom, int segmentFlags, std::uint16_t& width, std::uint16_t& outline,
                            int kind, int drawingMode) override;
  bool GetArrowLengths(int arrowClass, int zoom, int unused, int& behind, int& ahead) override;
  bool GetArrowHeadStyle(int arrowClass, int zoom, int& value) override;
  // Null means that there is no sky image, so a caller must test the result before drawing.
  const MapIcon* GetSkyImage() override { return nullptr; }
  std::uint32_t GetColourSet() override { return colourSet_; }
  std::uint32_t GetNightFlag() override { return night_; }
  // Stores the value as given, without limiting it to 0 and 1, and leaves background_ and
  // colourSet_ alone.
  void SetNightFlag(std::uint32_t night) override { night_ = night; }
  // The copy constructor carries over the current night flag too; a later SetNightFlag on either
  // style does not reach the other. A subclass needs its own override, or its clone is cut down to
  // this class.
  MapDrawStyle* Clone() const override { return new BasicMapStyle(*this); }

 private:
  std::uint32_t background_ = 0xFFBBEEFF;  // red 255, green 238, blue 187, alpha 255 from the low byte
  std::uint32_t night_ = 0;
  // The interface has a getter but no setter for this.
  std::uint32_t colourSet_ = 0;
};
