/*
 * Builds a push button from skin properties: a bitmap and colours per state, an optional icon,
 * bound keys and an action. Painting runs from PaintContent through ChooseLook, which picks a look
 * from the enabled, pushed and focus state, to PaintLook, which draws it. A bound key without a
 * target is turned by HandleMessage into pointer events posted through the parent container.
 * buttonPressed_ and pushState_ are set and cleared together. The action goes out on release, or
 * on press when the semantics say so.
 */
#include "skin/SkinButton.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/SkinApplication.h"
#include "foundation/TextFunctions.h"
#include "skin/BitmapReference.h"
#include "skin/FocusRenderer.h"
#include "skin/PropertyValues.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinContainer.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"
#include "skin/TextLayout.h"

namespace {

// The last colour is returned even when it is unset, so callers still have to check its set flag.
const Colour& FirstSet(const Colour& a, const Colour& b, const Colour& c) {
  if (a.set) return a;
  if (b.set) return b;
  return c;
}

BitmapReference* FirstOf(BitmapReference* a, BitmapReference* b, BitmapReference* c = nullptr) {
  if (a) return a;
  if (b) return b;
  return c;
}

// The number of comma-separated items of a bitmap description.
int ItemCount(const char* text) {
  // Starting at 1 counts the item after the last comma: two commas make three items, and an empty
  // text counts as one.
  int count = 1;
  for (const char* p = text; *p; ++p) {
    if (*p == ',') ++count;
  }
  return count;
}

// Low bits are dropped, so different colours can give the same value: red 248 and red 255 both
// become 31 in the top five bits.
int To565(const Colour& c) { return ((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3); }

bool SameRgb(const Colour& a, const Colour& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

SkinButton::SkinButton(SkinNode* node, bool withBitmaps) : SkinElement(node), withBitmaps_(withBitmaps) {
  kind_ = kKind;
  repaintOnTextChange_ = true;
  if (!node) return;
  ParseColor(GetProperty("enabledtextcolor"), enabledTextColour_);
  ParseColor(GetProperty("pushedtextcolor"), pushedTextColour_);
  ParseColor(GetProperty("disabledtextcolor"), disabledTextColour_);
  ParseColor(GetProperty("focussedtextcolor"), focussedTextColour_);
  if (const char* semantics = GetProperty("Semantics")) {
    if (CompareTextsNoCase(semantics, "down") == 0) semantics_ = kActOnPress;
  }
  if (withBitmaps) {
    ownLook_ = std::make_unique<StateBitmapSet>();
    // look_ only points at the set that ownLook_ owns. It must be set before loading, because
    // PlaceTextBesideIcon, called at the end of loading, finds the icon through it.
    look_ = ownLook_.get();
    LoadStateBitmaps(look_, node);
  }
  ParseHotKeyList(GetProperty("kpush"), pushKeys_);
  ParseHotKeyList(GetProperty("hkpush"), pushHotKeys_);
  action_ = ParseAction(GetProperty("action"));
  if (HasProperty("texthasiconindex")) {
    textHasIconIndex_ = true;
    // Copied first, since applying the text replaces text_ while the argument is still in use. The
    // bitmaps must be loaded by now, or SetIconIndex finds no icon and returns.
    const std::string current = text_ ? text_ : "";
    if (text_) ApplyTextWithIndex(current.c_str(), false);
  }
  pushOffsetY_ = GetIntProperty("pyoffset", 0);
  pushOffsetX_ = GetIntProperty("pxoffset", 0);
}

SkinButton::~SkinButton() = default;

HotKeyRecord SkinButton::ParseAction(const char* value) {
  HotKeyRecord record;
  if (!value || !*value) return record;
  const char* dot = std::strchr(value, '.');
  record.hasTarget = true;
  if (!dot) {
    record.target = value;
    return record;
  }
  record.target.assign(value, dot - value);
  const char* action = dot + 1;
  const char* second = std::strchr(action, '.');
  // "list.down.x" gives target "list" and action "down"; whatever follows the second dot is
  // dropped. Without a dot the whole value is the target, and hasAction stays unset so that
  // ExecuteAction passes null.
  record.action = second ? std::string(action, second - action) : std::string(action);
  record.hasAction = true;
  return record;
}

BitmapReference* SkinButton::LoadLookBitmap(SkinNode* node, const char* name, const BitmapReference* enabled) {
  const char* description = node ? node->GetProperty(name) : nullptr;
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  if (!description || !*description || !drawing) return nullptr;
  bool hasColour = false;
  BitmapReference* reference = drawing->CreateBitmapReference(description, node->bitmaps, hasColour);
  if (!reference) return nullptr;
  if (hasColour) SetBackgroundMode(kBgTransparent);
  if (enabled && enabled != reference) {
    const int items = ItemCount(description);
    // State bitmaps borrow from the enabled one according to the length of their description: five
    // or eight items take its position, seven take its transparent colour if it has one.
    if (items == 5 || items == 8) {
      int x = 0, y = 0;
      enabled->GetPosition(x, y);
      reference->SetPosition(x, y);
    } else if (items == 7 && enabled->GetTransparentColour().set) {
      reference->SetTransparentColour(enabled->GetTransparentColour());
      SetBackgroundMode(kBgTransparent);
    }
  }
  return reference;
}

void SkinButton::LoadStateBitmaps(StateBitmapSet* set, SkinNode* node) {
  if (!set || !node) return;
  if (HasProperty("iconoffsetalways")) iconOffsetAlways_ = true;
  // The enabled bitmap is loaded first because the other states borrow position or transparency
  // from it.
  set->enabled.reset(LoadLookBitmap(node, "enabled", nullptr));
  ParseColor(node->GetProperty("enabledcolor"), set->enabledColour);
  const BitmapReference* enabled = set->enabled.get();
  set->pushed.reset(LoadLookBitmap(node, "pushed", enabled));
  ParseColor(node->GetProperty("pushedcolor"), set->pushedColour);
  set->disabled.reset(LoadLookBitmap(node, "disabled", enabled));
  ParseColor(node->GetProperty("disabledcolor"), set->disabledColour);
  set->focussed.reset(LoadLookBitmap(node, "focussed", enabled));
  ParseColor(node->GetProperty("focussedcolor"), set->focussedColour);
  const char* selectedName = *node->GetProperty("selected") ? "selected" : "chosen";
  set->selected.reset(LoadLookBitmap(node, selectedName, enabled));
  ParseColor(node->GetProperty("selectedcolor"), set->selectedColour);
  set->icon.reset(LoadLookBitmap(node, "icon", nullptr));
  if (set->icon) {
    // The height of the icon's destination doubles as the height of one row in the icon image,
    // from which SetIconIndex picks.
    iconRowHeight_ = set->icon->GetDestination().Height();
    PlaceTextBesideIcon();
  }
}

void SkinButton::PlaceTextBesideIcon() {
  BitmapReference* icon = look_ ? look_->icon.get() : nullptr;
  // Without a visible icon the text keeps its place, unless the skin asks for the offset at all
  // times.
  if (!icon || (!iconOffsetAlways_ && iconIndex_ < 0)) return;
  const SkinRect& destination = icon->GetDestination();
  const int left = destination.x2 + textSpace_;
  // Text is only ever pushed right, and only if it starts above the icon's lower edge; text placed
  // below the icon stays. An icon ending at 15 with a space of 4 moves the text to 19.
  if (textRect_.x1 < left && textRect_.y1 < destination.y2) {
    SetTextRect(left, textRect_.x2, textRect_.y1, textRect_.y2);
  }
}

int SkinButton::Create() {
  const int result = SkinElement::Create();
  if (result == kCreated && pushKeys_.IsEmpty()) {
    // A button without keys of its own answers the skin's default push key.
    DefaultKeys* keys = GetDefaultKeys();
    // The added record names no target, so HandleMessage treats the key as a press of this button.
    if (keys && keys->push != 0) pushKeys_.Add(static_cast<int>(keys->push), HotKeyRecord());
  }
  return result;
}

void SkinButton::SetIconIndex(int index, bool force) {
  BitmapReference* icon = look_ ? look_->icon.get() : nullptr;
  // When the text carries the index, only ApplyTextWithIndex may change it, which it does by
  // forcing.
  if (!icon || (textHasIconIndex_ && !force)) return;
  iconIndex_ = index;
  // A negative index hides the icon, since PaintLook draws it only from 0 up, and the text goes
  // back to the left edge.
  if (index < 0) {
    if (!iconOffsetAlways_) SetTextRect(0, textRect_.x2, textRect_.y1, textRect_.y2);
  } else {
    // Icons lie below one another in the image: index 2 with rows of 16 starts at 32.
    icon->SetSourcePosition(icon->GetSource().x1, index * iconRowHeight_);
    PlaceTextBesideIcon();
  }
  if (textLayout_) textLayout_->SetWidth(-1);
  Invalidate();
}

void SkinButton::ApplyTextWithIndex(const char* text, bool redraw) {
  const char* hash = text ? std::strchr(text, '#') : nullptr;
  if (!hash) {
    SetIconIndex(-1, true);
    SkinElement::SetText(text, redraw);
    return;
  }
  // "3#Save" shows icon 3 and the text "Save"; atoi stops at the hash, and "#Save" gives icon 0.
  // The base SetText is called because the override would lead straight back here.
  SetIconIndex(std::atoi(text), true);
  SkinElement::SetText(hash + 1, redraw);
}

void SkinButton::SetText(const char* text, bool redraw) {
  if (textHasIconIndex_ && text) {
    ApplyTextWithIndex(text, redraw);
    return;
  }
  SkinElement::SetText(text, redraw);
}

// ---- Painting.

SkinButton::Look SkinButton::ChooseLook() {
  Look look;
  StateBitmapSet& set = *look_;
  const bool emphasised = HasFocus() || highlight_;
  // Disabled wins over pushed and focussed. The caller must have checked look_, which is
  // dereferenced above.
  if (!enabled_) {
    look.bitmap = set.disabled.get();
    look.fill = set.disabledColour;
    look.text = disabledTextColour_;
  } else if (pushState_ == 0) {
    if (emphasised) {
      look.bitmap = FirstOf(set.focussed.get(), set.enabled.get());
      look.fill = FirstSet(set.focussedColour, set.pushedColour, set.enabledColour);
      look.text = FirstSet(focussedTextColour_, pushedTextColour_, enabledTextColour_);
    } else {
      look.bitmap = set.enabled.get();
      look.fill = set.enabledColour;
      look.text = enabledTextColour_;
    }
  } else if (emphasised) {
    // There is no fallback to the enabled bitmap here: a null bitmap makes PaintContent call the
    // focus renderer. This is also the one branch that applies the push offset.
    look.bitmap = FirstOf(set.pushed.get(), set.focussed.get());
    look.fill = FirstSet(set.focussedColour, set.pushedColour, set.enabledColour);
    look.text = FirstSet(focussedTextColour_, pushedTextColour_, enabledTextColour_);
    look.dx = pushOffsetX_;
    look.dy = pushOffsetY_;
  } else {
    look.bitmap = FirstOf(set.pushed.get(), set.focussed.get(), set.enabled.get());
    look.fill = FirstSet(set.pushedColour, set.focussedColour, set.enabledColour);
    look.text = FirstSet(pushedTextColour_, focussedTextColour_, enabledTextColour_);
  }
  return look;
}

void SkinButton::PaintLook(SkinCanvas* canvas, const Look& look, bool emphasised) {
  // The fill covers the whole button, so an emphasised one skips it to keep what the focus
  // renderer may just have drawn.
  if (!emphasised && look.fill.set) {
    const SkinBrush brush(look.fill, SkinBrush::kSolid);
    canvas->SetPen(nullptr);
    canvas->SetBrush(&brush);
    canvas->DrawRect(GetLocalRect());
  }
  if (look.text.set) textColour_ = look.text;
  if (look.bitmap) look.bitmap->Draw(canvas);
  if (look_ && look_->icon && iconIndex_ >= 0) {
    // Icon and text get the same offset on each paint, so both move together when pushed and
    // return afterwards.
    look_->icon->SetOffset(look.dx, look.dy);
    look_->icon->Draw(canvas);
  }
  SetTextOffset(look.dx, look.dy);
  PaintText(canvas);
}

void SkinButton::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  if (!look_) {
    PaintText(canvas);
    return;
  }
  const Look look = ChooseLook();
  const bool emphasised = HasFocus() || highlight_;
  // The renderer has to draw before PaintLook, which puts the icon and text on top.
  if ((emphasised || pushState_ != 0) && !look.bitmap) {
    if (DefaultFocusRenderer* renderer = GetDefaultFocusRenderer()) {
      renderer->Draw(canvas, look.fill, look.fill, GetLocalRect(), this);
    }
  }
  PaintLook(canvas, look, emphasised);
}

void SkinButton::Repaint() {
  Invalidate();
  Update();
}

// ---- Pointer and keys.

void SkinButton::OnPointerDown(int x, int y) {
  SkinElement::OnPointerDown(x, y);
  // A second press before the release is ignored, so acting on press does not run the action
  // twice.
  if (buttonPressed_) return;
  buttonPressed_ = true;
  pushState_ = 1;
  Repaint();
  if (semantics_ == kActOnPress) ExecuteAction();
}

void SkinButton::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  // The action already ran on the press, so the release only restores the look.
  if (semantics_ == kActOnPress) {
    buttonPressed_ = false;
    pushState_ = 0;
    Repaint();
    return;
  }
  // After CancelPress a release finds no press and triggers nothing.
  if (!buttonPressed_) return;
  buttonPressed_ = false;
  pushState_ = 0;
  Repaint();
  // Released anywhere, the tap counts.
  ExecuteAction();
}

void SkinButton::OnDoubleClick(int x, int y) { OnPointerDown(x, y); }

void SkinButton::ExecuteAction() {
  // The local copies keep both texts alive until the send returns, even if a handler changes
  // action_.
  const std::string target = action_.target;
  const std::string action = action_.action;
  SkinMessage message(SkinMessage::kTapAction, action_.hasTarget ? target.c_str() : nullptr,
                      action_.hasAction ? action.c_str() : nullptr);
  SendMessage(&message);
}

void SkinButton::CancelPress() {
  const bool wasSet = buttonPressed_ || pushState_ != 0;
  buttonPressed_ = false;
  pushState_ = 0;
  // Cancelling sends no action and repaints only if a press was showing.
  if (wasSet) Repaint();
}

bool SkinButton::OnKey(int key, bool down, int flag) {
  HotKeyRecord record;
  // The key is sent whether or not it is bound; an unbound one carries neither target nor action.
  const bool has = pushKeys_.Find(key, record);
  KeyMessage message(key, down ? 1 : 0, flag, has ? record.TargetOrNull() : nullptr,
                     has ? record.ActionOrNull() : nullptr, -1);
  return SendMessage(&message);
}

bool SkinButton::OnHotKey(int id) {
  if (!acceptsHotKeys_) return false;
  HotKeyRecord record;
  const bool has = pushHotKeys_.Find(id, record);
  HotKeyMessage message(id, has ? record.TargetOrNull() : nullptr, has ? record.ActionOrNull() : nullptr, -1);
  return SendMessage(&message);
}

void SkinButton::PostPointer(int action) {
  SkinElement* parent = parent_;
  if (!parent || !parent->IsContainer()) return;
  auto* container = static_cast<SkinContainer*>(parent);
  const SkinRect local = GetLocalRect();
  // The events hit the middle of the button in its own coordinates: 40, 10 for a size of 80 by 20.
  // The container finds the button by its number.
  const int x = local.Width() / 2;
  const int y = local.Height() / 2;
  switch (action) {
    case SEV_MOUSE::kDown:
      container->PostPointerDown(x, y, number_);
      break;
    case SEV_MOUSE::kUp:
      container->PostPointerUp(x, y, number_);
      break;
    default:
      container->PostPointerMove(x, y, number_);
      break;
  }
}

bool SkinButton::HandleMessage(SkinMessage* message) {
  if (!message || !enabled_) return SkinElement::HandleMessage(message);
  HotKeyRecord record;
  if (message->type == SkinMessage::kHotKey) {
    auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
    // A binding with a target is not meant as a press of this button, so its message goes on to
    // the base.
    if (hotKey && pushHotKeys_.Find(hotKey->key, record) && !record.hasTarget) {
      // A hot key has no separate release, so a complete tap is posted at once.
      PostPointer(SEV_MOUSE::kMove);
      PostPointer(SEV_MOUSE::kDown);
      PostPointer(SEV_MOUSE::kUp);
      return true;
    }
  } else if (message->type == SkinMessage::kKey) {
    auto* key = dynamic_cast<KeyMessage*>(message);
    if (key && pushKeys_.Find(key->key, record) && !record.hasTarget) {
      PostPointer(SEV_MOUSE::kMove);
      // An ordinary key reports down and up separately, so the button stays pushed for as long as
      // the key is held.
      PostPointer(key->down ? SEV_MOUSE::kDown : SEV_MOUSE::kUp);
      return true;
    }
  }
  return SkinElement::HandleMessage(message);
}

// ---- Hit test.

bool SkinButton::SameKeyColour(int format, const Colour& pixel, const Colour& key) {
  switch (format) {
    case SkinBitmap::kFormat565:
      // Pixels of this format have lost their low bits, so an exact comparison with a full key
      // colour could miss; both are reduced first.
      return To565(pixel) == To565(key) || SameRgb(pixel, key);
    case SkinBitmap::kFormat24:
      return SameRgb(pixel, key);
    case SkinBitmap::kFormat32:
      return SameRgb(pixel, key) && pixel.alpha == key.alpha;
    default:
      // For other formats no pixel matches the key, so HitTest counts it as part of the shape.
      return false;
  }
}

bool SkinButton::HitTest(int x, int y) {
  if (!GetRect().Contains(x, y)) return false;
  if (!useShapeAreaAsClickArea_ || !look_) return true;
  BitmapReference* reference =
      pushState_ == 0 ? look_->enabled.get() : FirstOf(look_->pushed.get(), look_->enabled.get());
  SkinBitmap* bitmap = reference ? reference->GetBitmap() : nullptr;
  // Without a bitmap there is no shape to test, and the whole rectangle is clickable.
  if (!bitmap) return true;
  const SkinRect& source = reference->GetSource();
  const SkinRect& destination = reference->GetDestination();
  // The point is moved from the parent's coordinates into the bitmap, without scaling. With the
  // button at 100, a tap at 110, a destination at 2 and a source at 40, the column is 40 + 10 - 2
  // = 48.
  const int sx = source.x1 + (x - GetX()) - destination.x1;
  const int sy = source.y1 + (y - GetY()) - destination.y1;
  // Points beside the drawn bitmap miss, as do fully transparent pixels and pixels that cannot be
  // read.
  if (!source.Contains(sx, sy)) return false;
  Colour pixel;
  if (!bitmap->GetPixel(sx, sy, pixel)) return false;
  if (pixel.alpha == 0) return false;
  const Colour& key = reference->GetTransparentColour();
  return !(key.set && SameKeyColour(bitmap->GetPixelFormat(), pixel, key));
}
