// The element properties of a description node, and the property-based helpers.
#include <cstring>

#include "foundation/TextFunctions.h"
#include "skin/BitmapReference.h"
#include "skin/PropertyValues.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinElement.h"
#include "skin/SkinNode.h"

namespace {

// A null value never matches, so the result of GetProperty can be passed in without a check.
bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

// "horizontal" 1, "vertical" 2, "both" 3, anything else 0.
int FollowBehaviour(const char* value) {
  if (Is(value, "horizontal")) return SkinElement::kFollowHorizontal;
  if (Is(value, "vertical")) return SkinElement::kFollowVertical;
  if (Is(value, "both")) return SkinElement::kFollowBoth;
  return SkinElement::kFollowNone;
}

}  // namespace

// ParseIntList takes four outputs, of which the first is used here. It is preset to the fallback,
// which remains if nothing is stored.
int SkinElement::GetIntProperty(const char* name, int fallback) {
  int value = fallback, unused1 = 0, unused2 = 0, unused3 = 0;
  ParseIntList(GetProperty(name), value, unused1, unused2, unused3);
  return value;
}

// Copies the node's description into the element's fields. The order matters in places: later
// steps read or overwrite what earlier ones set. Most presence flags are only switched on, so a
// missing property leaves the existing value alone.
void SkinElement::ApplyNodeProperties() {
  if (!node_) return;
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  if (const char* touch = GetProperty("touchcolor"); touch && drawing) {
    bool hasColour = false;
    touchBitmap_ = drawing->CreateBitmapReference(touch, node_->bitmaps, hasColour);
  }
  if (const char* background = GetProperty("background"); background && drawing) {
    bool hasColour = false;
    backgroundBitmap_ = drawing->CreateBitmapReference(background, node_->bitmaps, hasColour);
    if (backgroundBitmap_ && hasColour) SetBackgroundMode(kBgTransparent);
  }
  if (HasProperty("usedib")) useDib_ = true;
  name_ = node_->name;
  id_ = node_->id;
  // Must precede the text rectangle below, because SetTextRect compares its edges with the
  // element's current width and height.
  if (node_->hasRect) rect_ = node_->rect;
  textColour_ = node_->textColour;
  backgroundColour_ = node_->backgroundColour;
  SetBackgroundMode(node_->bgMode);
  if (HasProperty("border")) {
    borderWidth_ = GetIntProperty("border", 0);
    borderCornerSize_ = GetIntProperty("borderrounds", 0);
    ParseColor(GetProperty("bordercolor"), borderColour_);
  }
  textSpace_ = GetIntProperty("textspace", 0);
  if (node_->hasTextRect) {
    SetTextRect(node_->textRect.x1, node_->textRect.x2, node_->textRect.y1, node_->textRect.y2);
  } else {
    // The full local rectangle reaches both far edges, so SetTextRect stores -1 for them and the
    // text area keeps following the element's size.
    const SkinRect local = SkinElement::GetLocalRect();
    SetTextRect(local.x1, local.x2, local.y1, local.y2);
  }
  if (node_->text) SetText(node_->text, false);
  ParseColor(GetProperty("focussedtextcolor"), focusedTextColour_);
  ParseColor(GetProperty("selectedtextcolor"), selectedTextColour_);
  groupId_ = node_->groupId;
  hAlign_ = node_->hAlign;
  vAlign_ = node_->vAlign;
  // This assignment replaces the whole flag word, so the word-break bit has to be added after it.
  alignFlags_ = hAlign_ | vAlign_;
  const char* wordBreak = GetProperty("wordbreak");
  // "linebreak" is an alternative spelling consulted only when "wordbreak" is absent; a
  // "wordbreak" with another value still hides it. The break characters follow the same pattern
  // and end in a single space.
  if (!wordBreak) wordBreak = GetProperty("linebreak");
  if (Is(wordBreak, "yes") || Is(wordBreak, "enabled")) {
    alignFlags_ |= kWordBreak;
    wordBreakChars_ = GetProperty("wordbreakchars");
    if (!wordBreakChars_) wordBreakChars_ = GetProperty("linebreakchars");
    if (!wordBreakChars_) wordBreakChars_ = " ";
  }
  maxTextLines_ = GetIntProperty("maxnumoftextlines", 0);
  if (Is(GetProperty("layer"), "ontop")) layerOnTop_ = true;
  if (HasProperty("disablefocus")) focusEnabled_ = false;
  // Tested after "disablefocus", so "enablefocus" wins when a node carries both.
  if (HasProperty("enablefocus")) focusEnabled_ = true;
  if (HasProperty("ignorelm")) ignoreLayoutManager_ = true;
  if (HasProperty("preresetalpha")) preResetAlpha_ = true;
  if (HasProperty("postresetalpha")) postResetAlpha_ = true;
  if (HasProperty("movewithvp")) moveWithViewport_ = true;
  moveBehaviour_ = FollowBehaviour(GetProperty("movebehaviour"));
  resizeBehaviour_ = FollowBehaviour(GetProperty("resizebehaviour"));
  // The current minimum is the fallback, so a value set before this call survives a node without
  // the property.
  minWidth_ = GetIntProperty("minwidth", minWidth_);
  minHeight_ = GetIntProperty("minheight", minHeight_);
  if (HasProperty("useShapeAreaAsClickArea")) useShapeAreaAsClickArea_ = true;
  const char* tapMode = GetProperty("TapMode");
  if (Is(tapMode, "TapOn")) {
    tapMode_ = 1;
  } else if (Is(tapMode, "TapThrough")) {
    // Tapping through also switches to the shape area for clicks, whatever
    // "useShapeAreaAsClickArea" says. An unknown or missing mode changes neither field.
    tapMode_ = 0;
    useShapeAreaAsClickArea_ = true;
  }
  const char* focusOnShow = GetProperty("FocusOnShow");
  if (Is(focusOnShow, "yes")) focusOnShow_ = true;
  if (Is(focusOnShow, "no")) focusOnShow_ = false;
}

bool SkinElement::FormatTemplateProperty(const char* propertyName, const char* defaultTemplate,
                                         TemplateArguments arguments, char* output, int capacity) {
  // The leading :: is needed: without it the name would resolve to this member instead of the free
  // function. The same holds for ExpandTextTemplate below.
  return ::FormatTemplateProperty(GetProperty(propertyName), defaultTemplate, arguments, output, capacity);
}

int SkinElement::ExpandTextTemplate(const char* text, int length, TemplateArguments arguments, char* output,
                                    int capacity) {
  return ::ExpandTextTemplate(text, length, arguments, output, capacity);
}
