/*
 * Builds and draws one row in two stages. The constructor reads the properties and borrows the
 * record; OnLoaded turns the record's texts into layouts and lets go of it. GetExtentRect and
 * PaintContent then work from those layouts alone, so before loading the extent is empty and no
 * text is painted.
 */
#include "guidanceui/RouteListEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/frame/UnitManager.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/TextLayout.h"

namespace {

// The rounded corners of the row's box.
constexpr int kCorner = 4;

}  // namespace

// The record is only borrowed and must stay alive until OnLoaded has run. Each property falls back
// to the member's initial value.
RouteListEntry::RouteListEntry(SkinNode* node, RouteListEntryRecord* record) : SkinElement(node), record_(record) {
  sepColumn_ = GetIntProperty("sepcolumn", sepColumn_);
  sepColumnWidth_ = GetIntProperty("sepcolumnwidth", sepColumnWidth_);
  labelFont_ = GetIntProperty("labelfont", labelFont_);
  if (const char* format = GetProperty("distanceformat")) distanceFormat_ = format;
  textOffset_ = GetIntProperty("textoffset", textOffset_);
  borderDistanceOffset_ = GetIntProperty("BorderDistanceOffset", borderDistanceOffset_);
  borderDisabled_ = HasProperty("DisableRouteListEntryBorder");
  label1_ = GetProperty("label1");
  label2_ = GetProperty("label2");
  rowBorderWidth_ = GetIntProperty("borderwidth", rowBorderWidth_);
  defaultTextColour_ = textColour_;
  Colour given;
  // Parsing goes into a separate colour, so a malformed property leaves the element's own text
  // colour as the default.
  if (const char* colour = GetProperty("DefaultRouteListEntryTextColor"); colour && ParseColor(colour, given)) {
    defaultTextColour_ = given;
  }
}

// Defined here, where TextLayout is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete their layouts.
RouteListEntry::~RouteListEntry() = default;

std::string RouteListEntry::FormatDistance(std::int32_t metres, bool imperial, const char* separator,
                                           const char* unit) {
  double value = metres * 0.001;
  // Converted before the test against 10, so the decimal depends on the unit shown: 16000 m reads
  // "16" in kilometres but "9.9" in miles.
  if (imperial) value = UnitManager::KmToMiles(value);
  // One decimal below 10; "%.1f" rounds, so 9.96 reads "10.0" rather than a truncated "9".
  char number[32];
  if (value < 10.0) {
    std::snprintf(number, sizeof number, "%.1f", value);
  } else {
    // The cast cuts the fraction off: 12900 m gives 12.9 and reads "12".
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
  }
  return std::string(number) + (separator ? separator : "") + (unit ? unit : "");
}

// Returns null without a drawing factory or text, so every user of a layout tests it first. The
// text colour is fixed into the layout here, which is why rowTextColour_ has to be settled before
// the call.
std::unique_ptr<TextLayout> RouteListEntry::MakeLayout(const char* text, int width, int fontId) {
  SkinDrawingFactory* factory = SkinDrawingFactory::Get();
  if (factory == nullptr || text == nullptr) return nullptr;
  std::unique_ptr<TextLayout> layout(factory->CreateTextLayout(EnsureCanvas(), frame_));
  if (layout) layout->Build(text, fontId, rowTextColour_, width - 2 * rowBorderWidth_ + 1, nullptr, 0);
  return layout;
}

bool RouteListEntry::OnLoaded() {
  const bool result = SkinElement::OnLoaded();
  // A repeated load finds the pointer already cleared and keeps the layouts built the first time.
  if (record_ == nullptr) return result;
  const RouteListEntryRecord& record = *record_;
  // A colour missing from the record is replaced on its own, so a row may mix a road class text
  // colour with the element's background.
  rowTextColour_ = record.textColour ? *record.textColour : defaultTextColour_;
  rowBackColour_ = record.backColour ? *record.backColour : backgroundColour_;

  const int fullWidth = GetWidth() - sepColumnWidth_;
  const int labelWidth = sepColumn_;
  const int font = fontId_ >= 0 ? fontId_ : 0;
  // Labels without a font of their own follow the row's font, which itself falls back to 0 when
  // negative.
  const int labelFont = labelFont_ >= 0 ? labelFont_ : font;
  const char* label1 = label1_ ? GetTextById(std::atoi(label1_)) : nullptr;
  const char* label2 = label2_ ? GetTextById(std::atoi(label2_)) : nullptr;
  if (record.name) nameLayout_ = MakeLayout(record.name->c_str(), fullWidth, font);
  if (record.secondText) {
    secondLayout_ = MakeLayout(record.secondText->c_str(), fullWidth, font);
    label1Layout_ = MakeLayout(label1, labelWidth, labelFont);
  }
  if (record.thirdText) {
    thirdLayout_ = MakeLayout(record.thirdText->c_str(), fullWidth, font);
    label2Layout_ = MakeLayout(label2, labelWidth, labelFont);
  }

  // Without a unit manager the distance is metric and marked "km".
  UnitManager* units = UnitManager::Instance();
  const bool imperial = units != nullptr && units->GetUnitMode() == UnitManager::kImperial;
  distanceText_ = FormatDistance(record.distance, imperial, distanceFormat_.c_str(),
                                 units ? units->GetLongUnitSymbol() : "km");
  distanceLayout_ = MakeLayout(distanceText_.c_str(), labelWidth, font);
  // The record is the list item's; nothing of it is read from here on.
  record_ = nullptr;
  return result;
}

// Each line is as high as the taller of its text and label. With the default properties, a name of
// 16 beside a distance of 14 and a second text of 16 beside a label of 12 give 16 + 16 + 2 + 8 =
// 42, so the rectangle runs from 0 to 41. If the name or distance layout is missing, the height is
// 0 and the bottom edge -1.
SkinRect RouteListEntry::GetExtentRect() {
  int height = 0;
  auto heightOf = [](const std::unique_ptr<TextLayout>& layout) { return layout ? layout->GetTotalHeight() : 0; };
  if (nameLayout_ && distanceLayout_) {
    height = std::max(heightOf(nameLayout_), heightOf(distanceLayout_));
    if (secondLayout_) height += std::max(heightOf(secondLayout_), heightOf(label1Layout_));
    if (thirdLayout_) height += std::max(heightOf(thirdLayout_), heightOf(label2Layout_));
    // Four border widths match the painting, which insets the text by two at the top and two at
    // the bottom.
    if (height > 0) height += borderDistanceOffset_ + 4 * rowBorderWidth_;
  }
  return SkinRect{0, GetWidth() - 1, 0, height - 1};
}

void RouteListEntry::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  const int b = rowBorderWidth_;
  // Edges are inclusive. At width 200 with the default properties the frame spans x 2 to 197, the
  // fill 1 to 198, the label column 4 to 60 and the text column 64 to 195.
  const SkinRect inner{b, GetWidth() - 1 - b, b, GetHeight() - 1 - b};
  const SkinRect outer{inner.x1 - 1, inner.x2 + 1, inner.y1 - 1, inner.y2 + 1};
  SkinRect text{sepColumn_ + sepColumnWidth_, inner.x2 - b, inner.y1 + b + textOffset_, inner.y2 - b};
  SkinRect label{inner.x1 + b, sepColumn_, text.y1, inner.y2 - b};

  if (!borderDisabled_) {
    const SkinBrush fill(rowBackColour_, SkinBrush::kSolid);
    // The fill has no pen and the frame no brush. The fill goes first because it covers the
    // frame's area too and would hide an outline drawn before it.
    canvas->SetPen(nullptr);
    canvas->SetBrush(&fill);
    canvas->DrawRoundRect(outer, SkinPoint{kCorner, kCorner});
    const SkinPen frame(1, rowTextColour_);
    canvas->SetPen(&frame);
    canvas->SetBrush(nullptr);
    canvas->DrawRoundRect(inner, SkinPoint{kCorner, kCorner});
  }

  constexpr int kLeftTop = kAlignLeft | kAlignTop;
  constexpr int kRightTop = kAlignRight | kAlignTop;
  if (nameLayout_) canvas->DrawTextLayout(nameLayout_.get(), text, kLeftTop, 0, 0);
  if (distanceLayout_) canvas->DrawTextLayout(distanceLayout_.get(), label, kRightTop, 0, 0);
  // Each further line starts below the previous text.
  int y = text.y1 + (nameLayout_ ? nameLayout_->GetTotalHeight() : 0);
  auto line = [&](const std::unique_ptr<TextLayout>& layout, const std::unique_ptr<TextLayout>& labelLayout) {
    // A missing text leaves y where it is, so a third text without a second moves up directly
    // below the name.
    if (!layout) return;
    text.y1 = y;
    label.y1 = y;
    canvas->DrawTextLayout(layout.get(), text, kLeftTop, 0, 0);
    if (labelLayout) canvas->DrawTextLayout(labelLayout.get(), label, kRightTop, 0, 0);
    y += layout->GetTotalHeight();
  };
  line(secondLayout_, label1Layout_);
  line(thirdLayout_, label2Layout_);
}
