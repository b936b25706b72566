// Keeps which element of a frame has the focus and which had it before, answers "next" and
// "previous" over the frame's focusable elements, and moves the focus on its focus keys and on
// pointer presses. The frame reaches focus only through it.
#pragma once

class SEV_HOTKEY;
class SEV_MOUSE;
class SkinElement;

class FocusManager {
 public:
  virtual ~FocusManager() = default;

  // Nothing is registered or handled before; 0 on success.
  virtual int Enable() = 0;
  virtual bool IsEnabled() const = 0;
  // Moves on the focus keys; the focused element afterwards.
  virtual SkinElement* OnHotKey(SEV_HOTKEY* event) = 0;
  // A press or double click focuses the element under the pointer or its nearest ancestor that
  // can take the focus; the focused element afterwards.
  virtual SkinElement* OnPointer(SEV_MOUSE* event, SkinElement* element) = 0;
  virtual void Register(SkinElement* element, SkinElement* after, bool recursive) = 0;
  // Forgets the element (focused, previous and ring).
  virtual void Unregister(SkinElement* element, bool recursive) = 0;
  virtual void SetFocus(SkinElement* element) = 0;
  virtual void MoveNext() = 0;
  virtual void MovePrevious() = 0;
  virtual void EnableKeys() = 0;
  virtual void DisableKeys() = 0;
  virtual bool KeysEnabled() const = 0;
  // Key codes for previous, next, up and down; 0 keeps the current one.
  virtual void SetKeys(int previous, int next, int up, int down) = 0;
  // The element the focus would move to from that element (null: from the focused one).
  virtual SkinElement* NextCandidate(SkinElement* from) = 0;
  virtual SkinElement* PreviousCandidate(SkinElement* from) = 0;
  virtual void Reposition(SkinElement* element) = 0;

  virtual SkinElement* GetFocused() const = 0;
  virtual SkinElement* GetPrevious() const = 0;
  virtual void SetPrevious(SkinElement* element) = 0;
  // The last operation changed the focus.
  virtual bool IsFocusChanged() const = 0;
};
