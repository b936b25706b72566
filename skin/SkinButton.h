// The push button of the skin toolkit ("skinbutton", "pushbutton"): drawn from per-look bitmaps
// and colours with a text and an optional icon strip, it sends its action (message 30 naming an
// action target and an action) when it is tapped, when one of its push keys is pressed or when
// one of its push hot keys fires. The base of the radio, n-state, multi-action, launcher and list
// buttons.
#pragma once

#include <memory>
#include <string>

#include "foundation/Colour.h"
#include "skin/HotKeyMap.h"
#include "skin/SkinElement.h"
#include "skin/StateBitmapSet.h"

class SkinButton : public SkinElement {
 public:
  static constexpr int kKind = 4;
  // When the action goes: on release (the default) or on press.
  static constexpr int kActOnRelease = 0, kActOnPress = 1;

  // With bitmaps the button builds its own appearance record from the node.
  SkinButton(SkinNode* node, bool withBitmaps);
  ~SkinButton() override;

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnDoubleClick(int x, int y) override;
  bool OnKey(int key, bool down, int flag) override;
  bool OnHotKey(int id) override;
  bool HandleMessage(SkinMessage* message) override;
  bool HitTest(int x, int y) override;
  void SetText(const char* text, bool redraw) override;

  // Sends the action message.
  virtual void ExecuteAction();
  // Clears the pressed flag and the push state; repaints when either was set.
  virtual void CancelPress();
  // Fills the record from the node's look properties.
  virtual void LoadStateBitmaps(StateBitmapSet* set, SkinNode* node);

  // A negative index hides the icon; ignored without icon, or when the text carries the index and
  // the call is not forced.
  void SetIconIndex(int index, bool force);
  int GetIconIndex() const { return iconIndex_; }
  int GetPushState() const { return pushState_; }
  bool IsButtonPressed() const { return buttonPressed_; }
  int GetSemantics() const { return semantics_; }
  void SetHighlight(bool highlight) { highlight_ = highlight; }
  bool IsHighlighted() const { return highlight_; }
  const HotKeyRecord& GetAction() const { return action_; }
  HotKeyMap& GetPushKeys() { return pushKeys_; }
  StateBitmapSet* GetStateBitmaps() const { return look_; }
  int GetPushOffsetX() const { return pushOffsetX_; }
  int GetPushOffsetY() const { return pushOffsetY_; }

  // "target.action" into a record (split at the first "."; a part after a second "." is dropped).
  static HotKeyRecord ParseAction(const char* value);
  // A look bitmap of the node, placed relative to the enabled bitmap when it names no position of
  // its own and keyed with the enabled bitmap's colour when it names none; null when absent.
  BitmapReference* LoadLookBitmap(SkinNode* node, const char* name, const BitmapReference* enabled);
  // True when the two colours count as equal in a bitmap of that toolkit pixel format.
  static bool SameKeyColour(int format, const Colour& pixel, const Colour& key);

 protected:
  // The bitmap, fill and text colours and the offset of the current look.
  struct Look {
    BitmapReference* bitmap = nullptr;
    Colour fill;
    Colour text;
    int dx = 0;
    int dy = 0;
  };
  Look ChooseLook();
  // Fill, look bitmap, icon and text in that order.
  void PaintLook(SkinCanvas* canvas, const Look& look, bool emphasised);
  // Moves the text rectangle right of the icon when they overlap.
  void PlaceTextBesideIcon();
  void Repaint();
  // The parent posts pointer events for this button (element coordinates).
  void PostPointer(int action);
  void ApplyTextWithIndex(const char* text, bool redraw);

  bool buttonPressed_ = false;
  int pushState_ = 0;
  HotKeyRecord action_;
  std::unique_ptr<StateBitmapSet> ownLook_;
  StateBitmapSet* look_ = nullptr;  // the record painted now
  bool withBitmaps_ = false;
  Colour enabledTextColour_;
  Colour pushedTextColour_;
  Colour focussedTextColour_;
  Colour disabledTextColour_;
  int pushOffsetX_ = 0;
  int pushOffsetY_ = 0;
  int iconIndex_ = 0;
  bool textHasIconIndex_ = false;
  int iconRowHeight_ = -1;
  bool iconOffsetAlways_ = false;
  bool highlight_ = false;
  HotKeyMap pushKeys_;
  HotKeyMap pushHotKeys_;
  int semantics_ = kActOnRelease;
};
