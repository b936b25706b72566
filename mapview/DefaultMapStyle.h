// The program's map drawing style: line widths of the map's line classes as a function of the
// zoom value, day and night colours of line and area classes in two colour sets, route and label
// colours and sizes, the background and the two sky bitmaps (day, night). The renderer keeps its
// own copy; the map view sets the copy's night flag before each render.
//
// The renderer's queries and the names they answer for: GetRoadStyle = line width (its kind is the
// line's width factor), GetRoadColours = line colours, GetDoubleRoadStyle = double line width,
// GetRouteStyle = route line width (the drawing mode is the fixed-width flag), GetLabelBackColour
// and GetLabelTextColour = label brush and pen colours, GetArrowColours = accent colours (the arrow
// kind is the flag), GetArrowSegmentStyle = label line width (the drawing mode is the fixed-width
// flag), GetArrowLengths = label sizes, GetArrowHeadStyle = label spacing, GetSkyImage = sky bitmap.
#pragma once

#include <cstdint>

#include "render/MapDrawStyle.h"

class DefaultMapStyle : public MapDrawStyle {
 public:
  // Line classes with widths and colours, and the line classes of the fixed width table.
  static constexpr int kLineClasses = 15;
  static constexpr int kFixedWidthClasses = 8;

  explicit DefaultMapStyle(std::uint32_t night = 0) : night_(night) {}
  DefaultMapStyle(const DefaultMapStyle&) = default;

  bool GetRoadStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int factor) override;
  bool GetRoadColours(int lineClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetDoubleRoadStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline) override;
  bool GetShadowColours(int lineClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetRouteStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int factor,
                     int fixed) override;
  bool GetRouteColours(int lineClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetAreaColours(int areaClass, int zoom, Colour& fill, Colour& outline) override;
  bool GetAreaOutlineWidth(int areaClass, int zoom, std::uint16_t& width) override;
  bool GetBackgroundColour(Colour& colour) override;
  bool GetLabelBackColour(int kind, Colour& colour) override;
  bool GetLabelTextColour(int kind, Colour& colour) override;
  bool GetArrowColours(int arrowClass, int zoom, int flag, Colour& inner, Colour& border) override;
  bool GetArrowSegmentStyle(int lineClass, int zoom, int segmentFlags, std::uint16_t& width, std::uint16_t& outline,
                            int kind, int fixed) override;
  bool GetArrowLengths(int arrowClass, int zoom, int unused, int& first, int& second) override;
  bool GetArrowHeadStyle(int arrowClass, int zoom, int& value) override;
  const MapIcon* GetSkyImage() override { return bitmaps_[night_ != 0 ? 1 : 0]; }
  std::uint32_t GetColourSet() override { return colourSet_; }
  std::uint32_t GetNightFlag() override { return night_; }
  void SetNightFlag(std::uint32_t night) override { night_ = night; }
  MapDrawStyle* Clone() const override { return new DefaultMapStyle(*this); }

  // 1 selects colour set 1, any other value colour set 2.
  void SetColourSet(std::uint32_t set) { colourSet_ = set; }
  // Sky bitmaps: slot 0 by day, 1 by night; not owned.
  void SetBitmap(int slot, const MapIcon* bitmap);
  const MapIcon* GetBitmapAt(int slot) const;

  // The zoom-value class of the fixed width table (0 far out to 7 close in).
  static int ScaleClass(int zoom);

 private:
  // The line width (step 1 to 5 of the width rule); the factor 0 takes every row's default.
  static void LineWidth(int lineClass, int zoom, int factor, int& width, int& outline);
  bool Night() const { return night_ != 0; }
  bool ColourSet1() const { return colourSet_ == 1; }
  // Fill and outline of a class row (0 to 22) of the colour table in use.
  void TableColours(int row, Colour& fill, Colour& outline) const;

  std::uint32_t night_;
  std::uint32_t colourSet_ = 0;
  const MapIcon* bitmaps_[2] = {nullptr, nullptr};
};
