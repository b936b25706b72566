// The element that holds other elements: the root of every frame, every form and any nested
// group. It keeps its children in paint order (those "ontop" last), finds them by name or id,
// passes its life cycle on to them, hit-tests and routes pointer events to them and paints them.
// Its viewport scrolls its content; its layout manager stacks laid-out children vertically (or
// side by side for a "horizontal" one); move and resize behaviours let children follow its size.
#pragma once

#include <vector>

#include "skin/HotKeyMap.h"
#include "skin/ScrollableElement.h"

class SEV_MOUSE;
class SEV_PAINT;

class SkinContainer : public ScrollableElement {
 public:
  static constexpr int kVertical = 1;
  static constexpr int kHorizontal = 2;

  SkinContainer();
  // Reads the element and the container properties of the node.
  explicit SkinContainer(SkinNode* node);
  // Deletes every child.
  ~SkinContainer() override;

  // The container became the root of a shown form (how: 1 new, 2 reused): message 3.
  virtual void NotifyFormShown(int how);
  // Before the form is taken away: message 4.
  virtual void NotifyFormRemoved(int how);
  // Routes a real pointer event (container coordinates) to the element under its point.
  virtual void RouteFromPoint(SEV_MOUSE* event);
  // Paints itself and its children inside the event's rectangle (local coordinates).
  virtual void PaintRect(SEV_PAINT* event);
  virtual void HideAll(bool redraw);
  virtual void ShowAll(bool redraw);

  // ---- Children.
  // The index at which the child was inserted.
  int AddChild(SkinElement* child);
  void RemoveChild(SkinElement* child) override;
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  SkinElement* GetChild(int index) const;
  SkinElement* GetChildByNumber(int positionNumber) const;
  // Depth first in array order; names compared with case.
  SkinElement* FindChildByName(const char* name);
  SkinElement* FindChildById(int id);
  bool ContainsChildNamed(const char* name);
  bool IsDescendant(const SkinElement* element, bool recursive) const;
  const std::vector<SkinElement*>& GetChildren() const { return children_; }

  // ---- Pointer.
  // x, y in content coordinates; the topmost enabled child that takes the point, else the
  // container itself when it takes taps, else null.
  SkinElement* HitTestChildren(int x, int y, bool skipDisabled);
  // Lists and drop-downs take the events of their children themselves.
  virtual void RoutePointerEvent(SkinElement* element, SEV_MOUSE* event);
  void SetHover(SkinElement* element);
  // Synthetic pointer events for the element of that number, in its own coordinates.
  void PostPointerMove(int x, int y, int elementNumber);
  void PostPointerDown(int x, int y, int elementNumber);
  void PostPointerUp(int x, int y, int elementNumber);
  // A child gained the focus; nothing to do here.
  virtual void OnChildActivated(SkinElement*) {}

  // ---- Properties.
  void ApplyContainerProperties(SkinNode* node);
  // Gives the container a node without reading its properties (the frame's System entries).
  void SetNode(SkinNode* node) { node_ = node; }
  // The key codes of the skin's "defaultkpush", "defaultkup", "defaultkdown", "defaultkselect".
  int GetDefaultPushKey();
  int GetDefaultUpKey();
  int GetDefaultDownKey();
  int GetDefaultSelectKey();
  const HotKeyMap& GetHotKeys() const { return hotKeys_; }
  int GetFocusOrder() const { return focusOrder_; }

  // ---- Viewport and layout.
  bool HasViewport() const override { return viewportEnabled_; }
  bool ScrollsFocusIntoView() const override { return scrollFocusIntoView_; }
  bool ViewportFollowsFocus() const override { return viewportFollowsFocus_; }
  int GetViewportX() const override { return viewportX_; }
  int GetViewportY() const override { return viewportY_; }
  int GetLayoutOrientation() const override { return layoutOrientation_; }
  bool HasLayoutManager() const { return layoutOrientation_ == kVertical || layoutOrientation_ == kHorizontal; }
  bool IsVerticalLayout() const { return layoutOrientation_ == kVertical; }
  void RecalcViewport() override;
  // False when the viewport is off, or nothing changes and force is false.
  bool ScrollTo(int x, int y, bool force);
  bool EnsureVisible(const SkinRect& rect) override;
  bool OnScroll(ScrollMessage* message) override;
  void PlaceLaidOutChild(SkinElement* child);
  void PlaceChildAfter(SkinElement* child, SkinElement* predecessor);
  void ShiftFollowing(int fromPosition, int dy) override;
  // Applies the children's move and resize behaviours to the container's size.
  void Layout();
  const SkinRect& GetContentBounds() const { return contentBounds_; }
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }
  SkinElement* GetRememberedFocusChild() override { return rememberedFocusChild_; }
  void SetRememberedFocusChild(SkinElement* child) override { rememberedFocusChild_ = child; }
  bool IsFormShown() const { return formShown_; }

  // ---- Overrides passed on to the children.
  void AddHandler(SkinMessageHandler* handler) override;
  void RemoveHandler(SkinMessageHandler* handler) override;
  void LockPaint() override;
  void UnlockPaint() override;
  void SetFrame(SkinFrame* frame) override;
  int Create() override;
  bool OnLoaded() override;
  void Destroy() override;
  void Disable(bool redraw) override;
  void Enable(bool redraw) override;
  void Hide(bool redraw) override;
  void Show(bool redraw) override;
  const char* GetProperty(const char* name) override;
  void SyncFormPosition() override;
  void Resize(int width, int height) override;
  SkinElement* GetFocusTarget() override;

 private:
  void Init();
  int DefaultKey(const char* name);
  // Every descendant, depth first.
  void ForEachDescendant(void (*visit)(SkinElement*, void*), void* context);

  bool scrollToTopLeft_ = false;
  int focusManagerSwitch_ = 0;
  HotKeyMap hotKeys_;  // kept, never consulted: hot keys go through the frame
  SkinRect contentBounds_;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
  std::vector<SkinElement*> children_;
  SkinElement* rememberedFocusChild_ = nullptr;
  bool formShown_ = false;
  bool viewportEnabled_ = false;
  bool viewportFollowsFocus_ = false;
  bool scrollFocusIntoView_ = false;
  int viewportX_ = 0;
  int viewportY_ = 0;
  int layoutOrientation_ = 0;
  int layoutGap_ = 0;
  int layoutStart_ = 0;
  bool hasLayoutFixedX_ = false;
  int layoutFixedX_ = 0;
  int focusOrder_ = 0;
};
