// One loaded skin at run time, as its elements see it: the registry that numbers them, the
// groups, the focus, the fonts and form descriptions, and the paint flush. Events reach the frame
// through SkinManager::PostEvent, not through this interface.
#pragma once

class FocusManager;
class PaintContext;
class SkinElement;
class SkinFont;
class SkinNode;

class SkinFrame {
 public:
  // The elements the pointer acts on: under the pointer, pressed, and dragged over.
  struct PointerState {
    SkinElement* hover = nullptr;
    SkinElement* pressed = nullptr;
    SkinElement* dragOver = nullptr;
  };

  virtual ~SkinFrame() = default;

  virtual SkinElement* GetRoot() = 0;
  // Gives the element this frame, a fresh number and a registry entry (with recursive, also to
  // the direct children of a container).
  virtual void RegisterElement(SkinElement* element, bool recursive) = 0;
  // Removes the registry entry and sets the number to -1.
  virtual void UnregisterElement(SkinElement* element, bool recursive) = 0;
  virtual void JoinGroup(SkinElement* element) = 0;
  virtual void LeaveGroup(SkinElement* element) = 0;
  // Drops the element as hover, pressed and drag-over element.
  virtual void ForgetPointerElement(SkinElement* element) = 0;
  virtual PointerState& GetPointerState() = 0;
  // Posts a pointer event of that action (0 down, 1 up, 2 move) for the element of that number,
  // in its own coordinates, as if it had been tapped.
  virtual void PostPointerEvent(int action, int x, int y, int elementNumber) = 0;

  // Focus.
  virtual FocusManager* GetFocusManager() = 0;
  virtual SkinElement* GetFocusedElement() = 0;
  virtual void SetFocus(SkinElement* element) = 0;
  virtual void FocusNext(SkinElement* from) = 0;
  virtual void FocusPrevious(SkinElement* from) = 0;
  // To the previous element of the focus ring when it has the same parent, else to the next.
  virtual void MoveFocusAway() = 0;
  // When the element is the one that had the focus before the last change, the focused element
  // takes its place; an element without the focus leaves the focus ring.
  virtual void ReplacePreviousFocus(SkinElement* element) = 0;
  // The focus manager drops every reference to the element (focused, previous, ring) and tells
  // nobody: the element is being deleted.
  virtual void ForgetFocus(SkinElement* element) = 0;
  // The element moved or changed its size.
  virtual void RepositionFocus(SkinElement* element) = 0;

  // Resources and settings.
  virtual SkinFont* GetFont(int id) = 0;
  virtual SkinNode* FindFormNode(const char* name) = 0;
  // 1 when every element paints into an off-screen surface of its own ("doublebuffer" "dib").
  virtual int GetDoubleBufferMode() = 0;
  virtual PaintContext* GetPaintContext() = 0;
  // The next event processing paints the pending area first.
  virtual void RequestFlush() = 0;
};
