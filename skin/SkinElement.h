// The base of every visible item of a skin: texts, icons, buttons, lists, scroll bars and the
// containers that hold them. An element is built from its description node, inserted into a
// container, registered with its frame, created (canvas and final position), loaded and later
// destroyed. It keeps its state flags, rectangles, text and colours and a list of message
// handlers; it paints through its canvas, delivers messages synchronously (SendMessage) and
// posts events to its frame (PostEvent).
//
// Every operation runs on the user-interface thread; only PostEvent may be reached from others.
//
// A container is an element too: the operations under "As a parent" are what an element asks of
// the container that holds it; a plain element has no viewport and no layout, and containers
// override them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "skin/SkinRect.h"
#include "skin/TextTemplate.h"

class BitmapReference;
class FocusFrameRenderer;
class SEV_EVENT;
class SEV_USER;
class SkinCanvas;
class SkinFont;
class SkinForm;
class SkinFrame;
class SkinMessage;
class SkinMessageHandler;
class SkinNode;
class TextLayout;

class SkinElement {
 public:
  // Create results.
  static constexpr int kCreated = 0;
  static constexpr int kNotYet = 3;
  // Horizontal and vertical alignment bits; 0x80 turns word break on.
  static constexpr int kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 4;
  static constexpr int kAlignTop = 8, kAlignMiddle = 16, kAlignBottom = 32;
  static constexpr int kWordBreak = 0x80;
  // Background modes.
  static constexpr int kBgOpaque = 1, kBgTransparent = 2, kBgSelected = 3, kBgTextColour = 4;
  // Move and resize behaviours.
  static constexpr int kFollowNone = 0, kFollowHorizontal = 1, kFollowVertical = 2, kFollowBoth = 3;

  // All defaults, no node.
  SkinElement();
  // Keeps the node and applies its properties.
  explicit SkinElement(SkinNode* node);
  SkinElement(const SkinElement&) = delete;
  SkinElement& operator=(const SkinElement&) = delete;
  virtual ~SkinElement();

  // ---- Messages and handlers.
  virtual bool HandleMessage(SkinMessage* message);
  virtual void AddHandler(SkinMessageHandler* handler);
  virtual void RemoveHandler(SkinMessageHandler* handler);
  // Listener (before), own handling, named action target, handlers, listener (after); stops at
  // the first that consumes the message.
  bool SendMessage(SkinMessage* message);
  bool CallHandlers(SkinMessage* message);
  // Stamps the event with this element's number and posts it through the skin manager. Any thread.
  void PostEvent(SEV_EVENT* event);

  // ---- Life cycle.
  virtual int Create();
  virtual bool OnLoaded();
  virtual void Destroy();
  virtual void SetFrame(SkinFrame* frame);
  virtual void OnFormAttached(int flag);
  virtual void OnFormDetached(int flag);
  virtual void OnWindowCreated();
  virtual void OnWindowDestroyed();
  virtual void SyncFormPosition();
  virtual void OnUserEvent(SEV_USER* event);

  // ---- Properties and text.
  // The node's first property of that name; null when absent or empty.
  virtual const char* GetProperty(const char* name);
  // Replaces the value of the node's first property of that name; false without node or property.
  virtual bool SetPropertyValue(const char* name, const char* value);
  bool HasProperty(const char* name) { return GetProperty(name) != nullptr; }
  // The property as a decimal integer (the first item of a list); the fallback when absent.
  int GetIntProperty(const char* name, int fallback);
  virtual const char* GetText();
  virtual void SetText(const char* text, bool redraw);
  const char* GetTextById(int id);
  // The property's template (or the default one when the property is absent) expanded with the
  // arguments into the output; false when the template is malformed or the result does not fit.
  bool FormatTemplateProperty(const char* propertyName, const char* defaultTemplate, TemplateArguments arguments,
                              char* output, int capacity);
  // The output length, or -1 on a syntax error or overflow.
  static int ExpandTextTemplate(const char* text, int length, TemplateArguments arguments, char* output,
                                int capacity);
  virtual SkinFont* GetFontRef();
  virtual void SetFontRef(SkinFont* font);
  // Selects the frame's font of that id; false (and no font) when the frame has none.
  bool SetFont(int fontId);
  int GetFontId() const { return fontId_; }

  // ---- Input.
  virtual void OnChar(int character, int flag);
  virtual bool OnHotKey(int id);
  virtual bool OnKey(int key, bool down, int flag);
  virtual void OnDoubleClick(int x, int y);
  virtual void OnPointerDown(int x, int y);
  virtual void OnPointerUp(int x, int y);
  virtual void OnPointerEnter();
  virtual void OnPointerLeave();
  virtual void OnPointerMove(int x, int y);
  virtual void OnDragOver(int x, int y, SkinElement* elementUnderPointer);
  virtual void OnDrop(int x, int y, SkinElement* elementUnderPointer);
  virtual bool HitTest(int x, int y);

  // ---- Geometry.
  virtual SkinRect GetLocalRect();
  virtual SkinRect GetExtentRect();
  virtual void Move(int x, int y);
  virtual void Resize(int width, int height);
  virtual void OnMoved(const SkinRect& oldRect);
  virtual void OnResized(const SkinRect& oldRect);
  // The layout rectangle while laid out by the parent's layout manager, else the own rectangle.
  SkinRect GetRect() const { return IsLaidOut() ? layoutRect_ : rect_; }
  // Stores into the effective rectangle; nobody is told.
  void SetRect(int x1, int x2, int y1, int y2);
  int GetX() const { return GetRect().x1; }
  int GetY() const { return GetRect().y1; }
  int GetRight() const { return GetRect().x2; }
  int GetBottom() const { return GetRect().y2; }
  int GetWidth() const { return GetRect().Width(); }
  int GetHeight() const { return GetRect().Height(); }
  bool IsLaidOut() const;
  SkinRect GetBoundsInParent();
  int GetScreenX() const;
  int GetScreenY() const;
  void ClientToScreen(int& x, int& y) const;
  SkinRect RectToScreen(const SkinRect& rect) const;
  void SetBounds(int x1, int x2, int y1, int y2);
  void SetWidth(int width) { Resize(width, GetHeight()); }
  void SetHeight(int height) { Resize(GetWidth(), height); }
  // The text rectangle with an x2 or y2 of -1 resolved to the element's own width or height - 1.
  SkinRect GetResolvedTextRect() const;
  // The local rectangle the text is drawn into: the resolved text rectangle within the element,
  // less the text space on each side, moved by the text offset.
  SkinRect GetTextDrawArea();
  void SetTextRect(int x1, int x2, int y1, int y2);
  void SetTextOffset(int dx, int dy);

  // ---- Visibility, enabling, focus.
  virtual void Show(bool redraw);
  virtual void Hide(bool redraw);
  virtual void OnShown();
  virtual void OnHidden();
  void OnShownIfHidden();
  void SetVisible(bool visible, bool alsoEnable, bool redraw);
  virtual void SetEnabled(bool enable, bool redraw);
  virtual void Enable(bool redraw);
  virtual void Disable(bool redraw);
  bool AncestorsVisible() const;
  bool AncestorsEnabled() const;
  virtual bool CanFocus();
  virtual bool AcceptsFocus();
  virtual SkinElement* GetFocusTarget();
  virtual void OnFocusGained(SkinElement* previous, int reason, bool wasActive);
  virtual void OnFocusLost(SkinElement* next, int reason, bool wasActive);
  bool HasFocus();
  void SetFocus();
  bool ScrollIntoView();

  // ---- Painting.
  // Painting and invalidation are skipped while locked; the window area that asked for a paint
  // meanwhile is kept and invalidated again when the last lock ends.
  virtual void LockPaint();
  virtual void UnlockPaint();
  // Keeps (adds) a window area whose paint came while locked (client coordinates of the element's
  // own window).
  void KeepUpdateWhileLocked(const SkinRect& area);
  virtual void Paint();
  virtual void PaintBackground(SkinCanvas* canvas, bool fillPass);
  virtual void PaintContent(SkinCanvas* canvas);
  virtual void PaintText(SkinCanvas* canvas);
  virtual void PaintTo(SkinCanvas* canvas);
  SkinCanvas* EnsureCanvas();
  SkinCanvas* GetCanvas() const { return canvas_; }
  SkinRect GetCanvasClip();
  void SetCanvasClip(int x1, int x2, int y1, int y2);
  bool CanvasHasSurface();
  int GetCanvasScreenX();
  int GetCanvasScreenY();
  void Invalidate();
  void InvalidateRect(const SkinRect& rect, bool erase);
  void Update();
  TextLayout* GetTextLayout();
  // A text the element draws in its own way, besides its own text (a list's rows, a drop-down's
  // choice): what drawing hands the canvas (SkinCanvas::DrawTextInRect), the rectangle in element
  // coordinates. The text-fit check lays each out as drawing does.
  struct DrawnText {
    std::string text;
    SkinRect rect;
    int flags = 0;
    const char* breakChars = nullptr;
    int maxLines = 1;
    int fontId = 0;
  };
  virtual std::vector<DrawnText> GetDrawnTexts() { return {}; }
  // The colour the text is drawn in now (focus, selection).
  const Colour& GetCurrentTextColour();
  void SetHAlign(int align);
  void SetVAlign(int align);
  void SetBackgroundMode(int mode);
  void SetOwnsName(int value, bool suppress);

  // ---- As a parent (containers override).
  virtual bool HasViewport() const { return false; }
  virtual bool ScrollsFocusIntoView() const { return false; }
  virtual bool ViewportFollowsFocus() const { return false; }
  virtual int GetViewportX() const { return 0; }
  virtual int GetViewportY() const { return 0; }
  // 1 vertical, 2 horizontal, 0 none.
  virtual int GetLayoutOrientation() const { return 0; }
  // Scrolls so that the rectangle (content coordinates) is visible; true when anything scrolled.
  virtual bool EnsureVisible(const SkinRect& rect);
  virtual void RecalcViewport();
  // Moves the laid-out children from that position number on by dy.
  virtual void ShiftFollowing(int fromPosition, int dy);
  virtual void RemoveChild(SkinElement* child);
  virtual SkinElement* GetRememberedFocusChild() { return nullptr; }
  virtual void SetRememberedFocusChild(SkinElement*) {}

  // ---- Tree, frame and form.
  SkinElement* GetParent() const { return parent_; }
  void SetParent(SkinElement* parent) { parent_ = parent; }
  SkinFrame* GetFrame() const { return frame_; }
  SkinForm* GetForm() const { return form_; }
  SkinForm* GetFrameForm();
  SkinForm* FindForm();
  void AttachForm(SkinForm* form, int flag);
  void DetachForm(int flag);
  void SetOwnsForm(bool owns) { ownsForm_ = owns; }
  SkinNode* GetNode() const { return node_; }
  // Reads the node's element properties again (the loader, once the System block is complete).
  void ReapplyNodeProperties() { ApplyNodeProperties(); }

  // ---- State.
  bool IsCreated() const { return created_; }
  bool IsLoaded() const { return loaded_; }
  bool IsVisible() const { return visible_; }
  bool IsShown() const { return shownState_; }
  bool IsEnabled() const { return enabled_; }
  bool IsContainer() const { return isContainer_; }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  void SetUseSelectedColour(bool use) { useSelectedColour_ = use; }
  bool IsPressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  bool IsHovered() const { return hovered_; }
  void SetHovered(bool hovered) { hovered_ = hovered; }
  bool IsDragTarget() const { return dragTarget_; }
  void SetDragTarget(bool target) { dragTarget_ = target; }
  bool CanTakeFocus() const { return canTakeFocus_; }
  void SetCanTakeFocus(bool can) { canTakeFocus_ = can; }
  bool IsFocusEnabled() const { return focusEnabled_; }
  void SetFocusEnabled(bool enabled) { focusEnabled_ = enabled; }
  bool AcceptsHotKeys() const { return acceptsHotKeys_; }
  void SetAcceptsHotKeys(bool accepts) { acceptsHotKeys_ = accepts; }
  bool RepaintsOnFocusChange() const { return repaintOnFocusChange_; }
  void SetRepaintOnFocusChange(bool repaint) { repaintOnFocusChange_ = repaint; }
  void SetRepaintOnTextChange(bool repaint) { repaintOnTextChange_ = repaint; }
  bool IsNativeWindow() const { return nativeWindow_; }
  bool IsTransparent() const { return transparent_; }
  int GetPaintLockCount() const { return paintLockCount_; }

  int GetNumber() const { return number_; }
  void SetNumber(int number) { number_ = number; }
  int GetKind() const { return kind_; }
  int GetId() const { return id_; }
  const char* GetName() const { return name_; }
  void SetName(const char* name) { name_ = name; }
  int GetIndexInParent() const { return indexInParent_; }
  void SetIndexInParent(int index) { indexInParent_ = index; }
  int GetPositionNumber() const { return positionNumber_; }
  void SetPositionNumber(int number) { positionNumber_ = number; }
  int GetGroupKind() const { return groupKind_; }
  void SetGroupKind(int kind) { groupKind_ = kind; }
  int GetGroupId() const { return groupId_; }
  SkinMessageHandler* GetGroup() const { return group_; }
  void SetGroup(SkinMessageHandler* group) { group_ = group; }
  const std::vector<SkinMessageHandler*>& GetHandlers() const { return handlers_; }

  const SkinRect& GetOwnRect() const { return rect_; }
  const SkinRect& GetLayoutRect() const { return layoutRect_; }
  void SetLayoutRect(const SkinRect& rect) { layoutRect_ = rect; }
  const SkinRect& GetTextRect() const { return textRect_; }
  int GetHAlign() const { return hAlign_; }
  int GetVAlign() const { return vAlign_; }
  int GetAlignFlags() const { return alignFlags_; }
  const char* GetWordBreakChars() const { return wordBreakChars_; }
  int GetMaxTextLines() const { return maxTextLines_; }
  int GetFirstTextLine() const { return firstTextLine_; }
  void SetFirstTextLine(int line) { firstTextLine_ = line; }
  int GetTextSpace() const { return textSpace_; }
  int GetBgMode() const { return bgMode_; }
  int GetBorderWidth() const { return borderWidth_; }
  int GetBorderCornerSize() const { return borderCornerSize_; }
  const Colour& GetBorderColour() const { return borderColour_; }
  const Colour& GetTextColour() const { return textColour_; }
  void SetTextColour(const Colour& colour) { textColour_ = colour; }
  const Colour& GetBackgroundColour() const { return backgroundColour_; }
  void SetBackgroundColour(const Colour& colour) { backgroundColour_ = colour; }
  const Colour& GetFocusedTextColour() const { return focusedTextColour_; }
  const Colour& GetSelectedTextColour() const { return selectedTextColour_; }
  int GetMinWidth() const { return minWidth_; }
  int GetMinHeight() const { return minHeight_; }
  void SetMinHeight(int height) { minHeight_ = height; }
  int GetCreatedX() const { return createdX_; }
  int GetCreatedY() const { return createdY_; }
  int GetMoveBehaviour() const { return moveBehaviour_; }
  int GetResizeBehaviour() const { return resizeBehaviour_; }
  bool MovesWithViewport() const { return moveWithViewport_; }
  bool IgnoresLayoutManager() const { return ignoreLayoutManager_; }
  bool IsLayerOnTop() const { return layerOnTop_; }
  bool UsesDib() const { return useDib_; }
  bool UsesShapeAreaAsClickArea() const { return useShapeAreaAsClickArea_; }
  int GetTapMode() const { return tapMode_; }
  bool FocusesOnShow() const { return focusOnShow_; }
  bool PreResetsAlpha() const { return preResetAlpha_; }
  bool PostResetsAlpha() const { return postResetAlpha_; }
  bool IsResizable() const { return resizable_; }
  void SetResizable(bool resizable) { resizable_ = resizable; }
  int GetOptionBits() const { return optionBits_; }
  BitmapReference* GetBackgroundBitmap() const { return backgroundBitmap_; }
  // Takes the reference (deleting an earlier one).
  void SetBackgroundBitmap(BitmapReference* reference);
  BitmapReference* GetTouchBitmap() const { return touchBitmap_; }
  FocusFrameRenderer* GetFocusRenderer() const { return focusRenderer_; }
  void SetFocusRenderer(FocusFrameRenderer* renderer) { focusRenderer_ = renderer; }

 protected:
  // Reads the element properties of the node (the constructor from a node runs it).
  void ApplyNodeProperties();
  // The parent is told that a child was shown, hidden, enabled or disabled.
  void NotifyParentStateChanged();
  // Moves the focus away when this element has it.
  void LoseFocusIfFocused();
  void PostGeometryEvent(int type, const SkinRect& oldRect);
  // Unregisters from the frame and hands on the focus (quietly: the focus manager only forgets
  // the element); the frame link is cleared.
  void LeaveFrame(bool quietly);
  // Repaints the element and, in the parent, the old rectangle.
  void RepaintMoved(const SkinRect& oldRect);

  char* text_ = nullptr;
  bool created_ = false;
  bool loaded_ = false;
  bool visible_ = true;
  bool shownState_ = true;
  bool enabled_ = true;
  SkinRect rect_;
  SkinRect textRect_;
  int hAlign_ = kAlignLeft;
  int vAlign_ = kAlignTop;
  int paintLockCount_ = 0;
  bool hasLockedUpdate_ = false;
  SkinRect lockedUpdate_;
  const char* wordBreakChars_ = nullptr;
  bool acceptsHotKeys_ = true;
  bool isContainer_ = false;
  Colour borderColour_;
  int borderCornerSize_ = 0;
  bool useShapeAreaAsClickArea_ = false;
  SkinCanvas* canvas_ = nullptr;
  SkinFrame* frame_ = nullptr;
  std::vector<SkinMessageHandler*> handlers_;
  int maxTextLines_ = 0;
  int groupKind_ = -1;
  bool transparent_ = false;
  SkinMessageHandler* group_ = nullptr;
  bool repaintOnFocusChange_ = true;
  bool canTakeFocus_ = true;
  int number_ = -1;
  bool dragTarget_ = false;
  TextLayout* textLayout_ = nullptr;
  const char* name_ = nullptr;
  int id_ = -1;
  bool nativeWindow_ = false;
  int indexInParent_ = 0;
  bool hovered_ = false;
  int kind_ = 0;
  bool repaintOnTextChange_ = false;
  bool ownsForm_ = false;
  bool focusEnabled_ = true;
  int groupId_ = -1;
  int alignFlags_ = kAlignLeft | kAlignTop;
  int bgMode_ = 0;
  int borderWidth_ = 0;
  int positionNumber_ = -1;
  SkinRect layoutRect_;
  bool moveWithViewport_ = false;
  bool ignoreLayoutManager_ = false;
  bool pressed_ = false;
  bool layerOnTop_ = false;
  bool useDib_ = false;
  int minWidth_ = -1;
  int minHeight_ = -1;
  int createdX_ = 0;
  int createdY_ = 0;
  int textSpace_ = 0;
  int optionBits_ = 0;
  int textOffsetX_ = 0;
  int textOffsetY_ = 0;
  bool preResetAlpha_ = false;
  bool postResetAlpha_ = false;
  int firstTextLine_ = 0;
  bool selected_ = false;
  bool useSelectedColour_ = false;
  bool resizable_ = false;
  bool focusOnShow_ = false;
  SkinNode* node_ = nullptr;
  SkinForm* form_ = nullptr;
  SkinElement* parent_ = nullptr;
  Colour textColour_;
  Colour backgroundColour_;
  FocusFrameRenderer* focusRenderer_ = nullptr;
  SkinFont* font_ = nullptr;
  int fontId_ = -1;
  BitmapReference* backgroundBitmap_ = nullptr;
  BitmapReference* touchBitmap_ = nullptr;
  int resizeBehaviour_ = kFollowNone;
  int moveBehaviour_ = kFollowNone;
  Colour focusedTextColour_;
  Colour selectedTextColour_;
  int tapMode_ = 1;
};
