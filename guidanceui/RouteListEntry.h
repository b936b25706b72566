// A street row of the route overview: the street's name over the text column, its second and
// third texts below it, each with an optional label (a skin text) in the label column, and the
// distance driven on the street at the top of the label column; framed in a rounded box in the
// colours of the street's road class. The row clones the list's description, so the list's
// description carries the row's properties:
//   sepcolumn (60)           x where the label column ends and the text column begins
//   sepcolumnwidth (4)       gap between the columns
//   labelfont (-1)           font of the labels (-1: the element's)
//   distanceformat (" ")     put between the distance's number and its unit
//   textoffset (0)           extra top offset of both columns
//   BorderDistanceOffset (2) added to the height of the texts
//   DisableRouteListEntryBorder  any value: no box
//   label1, label2           skin text numbers shown beside the second and third text
//   borderwidth (2)          the box's inset
//   DefaultRouteListEntryTextColor  "r,g,b[,a]": text colour of streets without road class colours
// Everything the row shows is taken from its record when it is loaded; the record is not read
// after that, so a list may delete its records before it lays out new rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Colour.h"
#include "skin/SkinElement.h"

class RouteListEntryRecord;
class SkinNode;
class TextLayout;

class RouteListEntry : public SkinElement {
 public:
  RouteListEntry(SkinNode* node, RouteListEntryRecord* record);
  ~RouteListEntry() override;

  // The distance label: kilometres (miles when imperial) with one decimal below 10, the truncated
  // whole number from 10 on; then the separator and the unit.
  static std::string FormatDistance(std::int32_t metres, bool imperial, const char* separator, const char* unit);

  SkinRect GetExtentRect() override;
  void PaintContent(SkinCanvas* canvas) override;
  bool OnLoaded() override;

  const std::string& GetDistanceText() const { return distanceText_; }
  const Colour& GetRowTextColour() const { return rowTextColour_; }
  const Colour& GetRowBackColour() const { return rowBackColour_; }
  bool HasSecondLine() const { return secondLayout_ != nullptr; }
  bool HasThirdLine() const { return thirdLayout_ != nullptr; }

 private:
  std::unique_ptr<TextLayout> MakeLayout(const char* text, int width, int fontId);

  int sepColumn_ = 60;
  int sepColumnWidth_ = 4;
  int labelFont_ = -1;
  std::string distanceFormat_ = " ";
  std::string distanceText_;
  int textOffset_ = 0;
  int borderDistanceOffset_ = 2;
  bool borderDisabled_ = false;
  const char* label1_ = nullptr;
  const char* label2_ = nullptr;
  int rowBorderWidth_ = 2;
  RouteListEntryRecord* record_;
  std::unique_ptr<TextLayout> nameLayout_, thirdLayout_, secondLayout_, label1Layout_, distanceLayout_,
      label2Layout_;
  Colour rowBackColour_;
  Colour rowTextColour_;
  Colour defaultTextColour_;
};
