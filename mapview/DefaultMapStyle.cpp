/*
 * Answers the map renderer's queries for widths, colours and sizes from constant tables indexed by
 * class and, for sizes, by zoom. Proportional line widths come from LineWidth, which picks or
 * interpolates a table row; the road, route and arrow queries then adjust its result, while the
 * fixed mode takes a table row chosen by ScaleClass instead. Class colours go through
 * TableColours, where the colour set selects the row and the night flag selects its half. Those
 * two settings and the two bitmap pointers are the object's state, and no query changes them, so
 * queries can come in any order.
 */
#include "mapview/DefaultMapStyle.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rows must stand in ascending threshold order, because LineWidth stops at the first threshold not
// below the zoom. Two rows may share a threshold to make a jump: with factor 0, class 0 is 10 wide
// at zoom 1 from its first row, but zoom 2 interpolates from the second row and gives 6.
struct WidthRow {
  int threshold;  // zoom value (metres per pixel) up to which the row holds
  int width;
  int outline;
  int factor;     // default width factor
  bool useLineFactor;
};

struct WidthTable {
  const WidthRow* rows;
  int count;
};

constexpr WidthRow kClass0[] = {{1, 5, 3, 2, true},   {1, 3, 3, 2, true},    {10, 2, 3, 2, false},
                                {40, 2, 2, 2, false}, {280, 2, 1, 1, false}, {1500, 1, 1, 1, false}};
constexpr WidthRow kClass1[] = {{1, 5, 2, 2, true},    {5, 2, 2, 2, true},    {10, 2, 2, 1, false},
                                {50, 2, 1, 1, false},  {150, 2, 0, 1, false}, {280, 2, 0, 1, false},
                                {1500, 1, 0, 1, false}};
constexpr WidthRow kClass2[] = {{1, 7, 1, 1, true},   {5, 4, 1, 1, false},   {10, 3, 1, 1, false},
                                {50, 2, 1, 1, false}, {150, 2, 0, 1, false}, {280, 0, 0, 1, false}};
constexpr WidthRow kClass3[] = {
    {1, 7, 1, 1, true}, {5, 4, 1, 1, false}, {10, 3, 1, 1, false}, {50, 2, 0, 1, false}, {150, 0, 0, 1, false}};
constexpr WidthRow kClass4[] = {
    {1, 6, 1, 1, true}, {3, 3, 1, 1, false}, {5, 2, 1, 1, false}, {10, 1, 1, 1, false}, {50, 0, 0, 1, false}};
constexpr WidthRow kClass5[] = {{1, 5, 1, 1, true}, {3, 2, 1, 1, false}, {5, 1, 1, 1, false}, {25, 0, 0, 1, false}};
constexpr WidthRow kClass6[] = {{1, 5, 0, 1, true}, {3, 2, 0, 1, false}, {5, 1, 0, 1, false}, {25, 0, 0, 1, false}};
constexpr WidthRow kClass7to10[] = {{1, 2, 0, 1, false}, {15, 1, 0, 1, false}};
constexpr WidthRow kClass11[] = {{1, 2, 0, 1, true}, {15, 2, 0, 1, false}};
constexpr WidthRow kClass13[] = {{1, 2, 0, 1, false}};
constexpr WidthRow kClass14[] = {{1, 1, 0, 1, false}};

// Taking the array by reference lets the compiler deduce N, so the count follows when rows are
// added or removed.
template <std::size_t N>
constexpr WidthTable Table(const WidthRow (&rows)[N]) {
  return WidthTable{rows, static_cast<int>(N)};
}

// The position is the line class, so the order matters; classes 7 to 10 share one table and class
// 12 reuses that of class 0. Raising kLineClasses without adding an entry still compiles, but
// leaves a null rows pointer that LineWidth would read.
constexpr WidthTable kWidthTables[DefaultMapStyle::kLineClasses] = {
    Table(kClass0),     Table(kClass1),     Table(kClass2),     Table(kClass3),     Table(kClass4),
    Table(kClass5),     Table(kClass6),     Table(kClass7to10), Table(kClass7to10), Table(kClass7to10),
    Table(kClass7to10), Table(kClass11),    Table(kClass0),     Table(kClass13),    Table(kClass14)};

// w0 + sign(w1 - w0) * ((|w1 - w0| * (zoom - t0) + d / 2) / d), d = t1 - t0.
int Interpolate(int v0, int v1, int zoom, int t0, int t1) {
  // t1 must be greater than t0, or the division below fails. Both callers pass neighbouring rows
  // with the zoom strictly between their thresholds, which ensures it.
  const int d = t1 - t0;
  // Adding half of d rounds to the nearest step, and the sign is applied afterwards so that rising
  // and falling values round alike. From 3 to 2 over zoom 10 to 40, zoom 20 gives (10 + 15) / 30 =
  // 0 and stays 3, while zoom 25 gives 1 and drops to 2.
  const int step = (std::abs(v1 - v0) * (zoom - t0) + (d >> 1)) / d;
  return v1 >= v0 ? v0 + step : v0 - step;
}

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct ColourRow {
  Rgba dayFill, dayOutline, nightFill, nightOutline;
};

constexpr int kColourRows = 23;  // line classes 0 to 14, area classes up to 22

constexpr Rgba kGrey96{96, 96, 96, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Colour set 2, the set in use unless the colour set is 1.
constexpr ColourRow kColourSet2[kColourRows] = {
    {{255, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}},
    {{255, 32, 32, 255}, kGrey96, {255, 32, 32, 255}, kGrey96},
    {{255, 160, 32, 255}, kGrey96, {255, 160, 32, 255}, kGrey96},
    {{255, 160, 32, 255}, kGrey96, {255, 160, 32, 255}, kGrey96},
    {{255, 255, 255, 255}, kGrey96, {255, 255, 255, 255}, kGrey96},
    {{192, 226, 255, 255}, kGrey96, {192, 226, 255, 255}, kGrey96},
    {kGrey96, kGrey96, kGrey96, kGrey96},
    {{64, 64, 64, 255}, kBlack, {64, 64, 64, 255}, kBlack},
    {{80, 80, 80, 255}, kBlack, {80, 80, 80, 255}, kBlack},
    {{96, 96, 96, 127}, kBlack, {96, 96, 96, 127}, kBlack},
    {{96, 96, 96, 127}, kBlack, {96, 96, 96, 127}, kBlack},
    {{157, 199, 241, 255}, kBlack, {86, 127, 155, 255}, kBlack},
    {{255, 255, 0, 255}, {90, 128, 32, 255}, {255, 255, 0, 255}, {90, 128, 32, 255}},
    {{255, 128, 64, 255}, {255, 128, 64, 255}, {192, 64, 0, 255}, {192, 64, 0, 255}},
    {{255, 128, 64, 255}, {255, 128, 64, 255}, {192, 64, 0, 255}, {192, 64, 0, 255}},
    {{255, 255, 255, 255}, kBlack, {155, 155, 155, 255}, kBlack},
    {{196, 196, 196, 255}, kBlack, {96, 96, 96, 255}, kBlack},
    {{218, 218, 218, 255}, kBlack, {148, 148, 148, 255}, kBlack},
    {{250, 195, 168, 255}, kBlack, {195, 111, 122, 255}, kBlack},
    {{157, 199, 241, 255}, kBlack, {86, 127, 155, 255}, kBlack},
    {{255, 238, 187, 255}, kBlack, {155, 138, 87, 255}, kBlack},
    {{161, 222, 98, 255}, kBlack, {134, 173, 57, 255}, kBlack},
    {{195, 228, 161, 255}, kBlack, {95, 128, 61, 255}, kBlack},
};

// Colour set 1: set 2 with these rows replaced.
constexpr ColourRow Set1Row(int row) {
  constexpr Rgba kMagenta{220, 0, 115, 255};
  // Cases 0 to 4 change the day colours only and take the night ones from set 2, so a night change
  // there reaches both sets. Cases 9, 10 and 12 replace all four colours.
  switch (row) {
    case 0:
      return {{0, 115, 255, 255}, kMagenta, kColourSet2[0].nightFill, kColourSet2[0].nightOutline};
    case 1:
      return {{255, 222, 0, 255}, kMagenta, kColourSet2[1].nightFill, kColourSet2[1].nightOutline};
    case 2:
      return {{255, 255, 255, 255}, kMagenta, kColourSet2[2].nightFill, kColourSet2[2].nightOutline};
    case 3:
      // The red is 222 here against 220 in kMagenta, so the constant would change the colour.
      return {{255, 255, 255, 255}, {222, 0, 115, 255}, kColourSet2[3].nightFill, kColourSet2[3].nightOutline};
    case 4:
      return {{200, 200, 200, 255}, {100, 100, 100, 255}, kColourSet2[4].nightFill, kColourSet2[4].nightOutline};
    case 9:
      return {kGrey96, kBlack, kGrey96, kBlack};
    case 10:
      return {{192, 192, 192, 255}, kBlack, {192, 192, 192, 255}, kBlack};
    case 12:
      return {{249, 252, 98, 255}, {160, 200, 64, 255}, {249, 252, 98, 255}, {160, 200, 64, 255}};
    default:
      // The row is not checked here; GetRoadColours and GetAreaColours limit it to the table
      // before they call TableColours.
      return kColourSet2[row];
  }
}

// Fixed widths by scale class (rows) and line class 0 to 7.
constexpr std::uint8_t kFixedWidths[8][DefaultMapStyle::kFixedWidthClasses] = {
    {19, 19, 19, 9, 2, 2, 2, 2},     {21, 19, 19, 9, 9, 2, 2, 2},     {23, 19, 19, 11, 11, 11, 11, 7},
    {23, 17, 17, 11, 11, 11, 11, 7}, {26, 17, 13, 11, 11, 11, 11, 7}, {30, 21, 19, 19, 17, 17, 15, 15},
    {36, 25, 25, 22, 20, 20, 18, 18}, {54, 44, 44, 34, 30, 30, 28, 28}};

void Set(Colour& c, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { c.SetRgba(r, g, b, a); }
void Set(Colour& c, const Rgba& v) { c.SetRgba(v.r, v.g, v.b, v.a); }

// The fixed width of a line class at a zoom value; false outside the table.
bool FixedWidth(int lineClass, int zoom, int& width) {
  if (lineClass < 0 || lineClass >= DefaultMapStyle::kFixedWidthClasses) return false;
  // ScaleClass yields 0 to 7 for every int, so only the line class needs the check above. Zoom 50
  // is scale class 3, which gives line class 2 a width of 17.
  width = kFixedWidths[DefaultMapStyle::ScaleClass(zoom)][lineClass];
  return true;
}

}  // namespace

int DefaultMapStyle::ScaleClass(int zoom) {
  // The first match wins, so the limits must fall from line to line. They are exclusive down to 4:
  // zoom 666 is class 1, and zoom 4 is class 6 together with 3.
  if (zoom > 666) return 0;
  if (zoom > 333) return 1;
  if (zoom > 100) return 2;
  if (zoom > 26) return 3;
  if (zoom > 13) return 4;
  if (zoom > 4) return 5;
  if (zoom >= 3) return 6;
  return 7;
}

void DefaultMapStyle::LineWidth(int lineClass, int zoom, int factor, int& width, int& outline) {
  if (lineClass < 0 || lineClass >= kLineClasses) {
    width = 1;
    outline = 0;
    return;
  }
  const WidthTable& table = kWidthTables[lineClass];
  // The caller's factor counts only when it is non-zero and the row allows it: class 2 with factor
  // 3 is 21 wide at zoom 1, but still 4 at zoom 5.
  auto rowWidth = [factor](const WidthRow& row) {
    return row.width * (factor != 0 && row.useLineFactor ? factor : row.factor);
  };
  const WidthRow* rows = table.rows;
  // Handling the near end first, zero and negative zooms included, ensures that the search below
  // passes at least one row, so rows[i - 1] exists.
  if (zoom <= rows[0].threshold) {
    width = rowWidth(rows[0]);
    outline = rows[0].outline;
  } else {
    int i = 0;
    while (i < table.count && rows[i].threshold < zoom) ++i;
    // Beyond the last threshold the last row goes on holding; nothing is extrapolated.
    if (i == table.count) {
      width = rowWidth(rows[i - 1]);
      outline = rows[i - 1].outline;
    } else if (rows[i].threshold == zoom) {
      width = rowWidth(rows[i]);
      outline = rows[i].outline;
    } else {
      const WidthRow& a = rows[i - 1];
      const WidthRow& b = rows[i];
      // The factor is applied before interpolating, since neighbouring rows can have different
      // factors. Class 0 at zoom 5 runs from 6 to 4 over zoom 1 to 10: (2 * 4 + 4) / 9 = 1, so the
      // width is 5.
      width = Interpolate(rowWidth(a), rowWidth(b), zoom, a.threshold, b.threshold);
      outline = Interpolate(a.outline, b.outline, zoom, a.threshold, b.threshold);
    }
  }
  // A total below 3 cannot hold a core and two edges of 1 each, so the edges are merged into the
  // core and the total is kept. Width 1 with outline 1 makes exactly 3 and stays as it is.
  if (width + 2 * outline < 3) {
    width += 2 * outline;
    outline = 0;
  }
}

// An unknown line class also returns true, with the width 1 and outline 0 that LineWidth falls
// back to.
bool DefaultMapStyle::GetRoadStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int factor) {
  int w = 0, o = 0;
  LineWidth(lineClass, zoom, factor, w, o);
  width = static_cast<std::uint16_t>(w);
  outline = static_cast<std::uint16_t>(o);
  return true;
}

void DefaultMapStyle::TableColours(int row, Colour& fill, Colour& outline) const {
  const ColourRow c = ColourSet1() ? Set1Row(row) : kColourSet2[row];
  Set(fill, Night() ? c.nightFill : c.dayFill);
  Set(outline, Night() ? c.nightOutline : c.dayOutline);
}

bool DefaultMapStyle::GetRoadColours(int lineClass, int, Colour& fill, Colour& outline) {
  // Rows 15 to 22 belong to the area classes.
  if (lineClass < 0 || lineClass >= kLineClasses) return false;
  TableColours(lineClass, fill, outline);
  return true;
}

bool DefaultMapStyle::GetDoubleRoadStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline) {
  int w = 0, o = 0;
  LineWidth(lineClass, zoom, 0, w, o);
  // The outline from LineWidth is dropped, not added to the width: class 2 at zoom 1 has width 7
  // and outline 1, and gives 14.
  width = static_cast<std::uint16_t>(2 * w);
  outline = 0;
  return true;
}

bool DefaultMapStyle::GetShadowColours(int, int, Colour& fill, Colour& outline) {
  Set(fill, 64, 64, 64, 127);
  Set(outline, 64, 64, 64, 0);
  return true;
}

bool DefaultMapStyle::GetRouteStyle(int lineClass, int zoom, std::uint16_t& width, std::uint16_t& outline, int,
                                    int fixed) {
  if (fixed != 0) {
    int w = 0;
    // Line classes from 8 on have no fixed width; the call then fails and leaves both outputs
    // untouched, whereas the proportional branch below accepts any class.
    if (!FixedWidth(lineClass, zoom, w)) return false;
    width = static_cast<std::uint16_t>(w);
    outline = 0;
    return true;
  }
  int w = 0, o = 0;
  LineWidth(lineClass, zoom, 0, w, o);
  // The minimums keep a route visible where its road shrinks away: class 5 has width 0 from zoom
  // 25 on, but its route still gets width 3 and outline 2.
  width = static_cast<std::uint16_t>(std::max(w, 3));
  outline = static_cast<std::uint16_t>(std::max(o, 2));
  return true;
}

bool DefaultMapStyle::GetRouteColours(int, int, Colour& fill, Colour& outline) {
  if (ColourSet1()) {
    Set(fill, 68, 218, 119, 255);
    Set(outline, 26, 124, 112, 255);
  } else {
    Set(fill, 0, 255, 255, 255);
    Set(outline, 51, 0, 255, 255);
  }
  return true;
}

bool DefaultMapStyle::GetAreaColours(int areaClass, int, Colour& fill, Colour& outline) {
  // Set before any return, so the outline is fully transparent even when the call fails.
  Set(outline, 0, 0, 0, 0);
  // Colour set 1 refuses this class; fill keeps whatever the caller had in it.
  if (areaClass == 18 && ColourSet1()) return false;
  if (areaClass == 11 || (areaClass >= 15 && areaClass < kColourRows)) {
    // TableColours writes both colours, and the table's outline must not replace the transparent
    // one set above.
    Colour unused;
    TableColours(areaClass, fill, unused);
  } else {
    // Classes without an area row, including negative ones, get a plain grey and still succeed.
    Set(fill, 128, 128, 128, 255);
  }
  return true;
}

bool DefaultMapStyle::GetAreaOutlineWidth(int, int, std::uint16_t& width) {
  width = 0;
  return true;
}

bool DefaultMapStyle::GetBackgroundColour(Colour& colour) {
  // Both colours equal the fill of row 20 in the colour table, so area class 20 blends into the
  // background; change them together to keep that.
  if (Night()) {
    Set(colour, 155, 138, 87, 255);
  } else {
    Set(colour, 255, 238, 187, 255);
  }
  return true;
}

bool DefaultMapStyle::GetLabelBackColour(int kind, Colour& colour) {
  if (kind == 0 || kind == 1) {
    // Kinds 0 and 1 are dark by day and white by night, the reverse of their text in
    // GetLabelTextColour. Changing one method alone can cost the contrast.
    Night() ? Set(colour, 255, 255, 255, 255) : Set(colour, 45, 45, 45, 255);
  } else if (kind == 2) {
    Set(colour, 15, 15, 15, 160);
  } else {
    return false;
  }
  return true;
}

bool DefaultMapStyle::GetLabelTextColour(int kind, Colour& colour) {
  if (kind == 0 || kind == 1) {
    Night() ? Set(colour, 0, 0, 0, 255) : Set(colour, 225, 225, 225, 255);
  } else if (kind == 2) {
    // The text stays light day and night because the kind 2 background is dark in both.
    Night() ? Set(colour, 225, 225, 225, 255) : Set(colour, 255, 255, 255, 255);
  } else {
    return false;
  }
  return true;
}

bool DefaultMapStyle::GetArrowColours(int, int, int flag, Colour& inner, Colour& border) {
  if (flag == 1) {
    Set(inner, 35, 200, 70, 255);
    Set(border, 25, 70, 35, 255);
  } else {
    Set(inner, 60, 255, 110, 255);
    Set(border, 35, 75, 40, 255);
  }
  return true;
}

bool DefaultMapStyle::GetArrowSegmentStyle(int lineClass, int zoom, int, std::uint16_t& width, std::uint16_t& outline,
                                           int, int fixed) {
  if (fixed != 0) {
    int w = 0;
    if (!FixedWidth(lineClass, zoom, w)) return false;
    // Two less than GetRouteStyle gives for the same class and zoom. The smallest table entry is
    // 2, so the result reaches 0 at worst; a smaller entry would wrap round in the unsigned width.
    width = static_cast<std::uint16_t>(w - 2);
    outline = 0;
    return true;
  }
  int w = 0, o = 0;
  LineWidth(lineClass, zoom, 0, w, o);
  int core = std::max<int>(static_cast<std::uint16_t>(w - o), 2);
  int edge = 1;
  if (zoom < 4) {
    edge = 2;
    core = std::min(core, 6);
  } else {
    // With the minimum of 2 from above, these caps fix the core at 2 for zoom 8 to 15 and at 1
    // from 16 on; the road's width matters only below 8. Class 2 at zoom 5 gives 4 - 1 = 3, within
    // the cap of 4.
    core = std::min(core, zoom < 8 ? 4 : zoom < 16 ? 2 : 1);
  }
  width = static_cast<std::uint16_t>(core);
  outline = static_cast<std::uint16_t>(edge);
  return true;
}

bool DefaultMapStyle::GetArrowLengths(int, int zoom, int, int& first, int& second) {
  struct SizeRow {
    int threshold;
    int size;
  };
  static constexpr SizeRow kRows[] = {{1, 28}, {2, 20}, {3, 17}, {6, 14}, {12, 12}, {40, 8}};
  constexpr int kCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  int size = 8;
  // As in LineWidth, taking the near end first keeps kRows[i - 1] valid below.
  if (zoom <= 1) {
    size = 28;
  } else {
    int i = 0;
    while (i < kCount && kRows[i].threshold < zoom) ++i;
    // Past zoom 40 no row is found and the initial 8 stands, equal to the last row. In between,
    // sizes are interpolated: zoom 5 lies between 17 and 14 and gives 15.
    if (i < kCount) {
      size = kRows[i].threshold == zoom
                 ? kRows[i].size
                 : Interpolate(kRows[i - 1].size, kRows[i].size, zoom, kRows[i - 1].threshold, kRows[i].threshold);
    }
  }
  first = second = size;
  return true;
}

bool DefaultMapStyle::GetArrowHeadStyle(int, int, int& value) {
  value = 2;
  return true;
}

void DefaultMapStyle::SetBitmap(int slot, const MapIcon* bitmap) {
  // Other slots are ignored. Only the pointer is kept, and copies made by Clone share it, so the
  // bitmap must outlive them all.
  if (slot == 0 || slot == 1) bitmaps_[slot] = bitmap;
}

const MapIcon* DefaultMapStyle::GetBitmapAt(int slot) const { return slot == 0 || slot == 1 ? bitmaps_[slot] : nullptr; }
