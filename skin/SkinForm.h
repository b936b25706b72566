// The window behind an element: a top-level window (the frame's own form, class "SkinFrame") or a
// child window inside the window of an ancestor's form (class "SkinChild"). The form creates and
// places the window, turns its messages into skin events posted to the element's frame, keeps the
// window in step with the element and the element with the window, and offers the hooks that
// screens override (OnLoad, OnUnload, OnUserEvent, ...). User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "skin/SkinRect.h"

class PaintContext;
class SEV_EVENT;
class SEV_USER;
class SkinElement;

class SkinForm {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailed = 3;

  // A child form; screens and element classes use this one.
  SkinForm() = default;
  // ownWindow: a top-level window (the frame's own form).
  explicit SkinForm(bool ownWindow) : ownWindow_(ownWindow) {}
  SkinForm(const SkinForm&) = delete;
  SkinForm& operator=(const SkinForm&) = delete;
  // Unbinds the element; the window is left alone, but its messages no longer reach this form.
  virtual ~SkinForm();

  // The procedure of both window classes: binds the form of the creation parameter to the window
  // and hands every message to it (windows without form get the default procedure).
  static ce::LRESULT StaticWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  // The toolkit key code of a virtual key; 0 for keys without one.
  static int TranslateKey(unsigned virtualKey);

  // ---- Hooks and message handling (screens override these).
  // The answer becomes the element's loading result.
  virtual bool OnElementLoaded() { return true; }
  virtual void OnPaint() { PostPaint(); }
  virtual void OnMouseDown(int x, int y);
  virtual void OnMouseUp(int x, int y);
  virtual void OnMouseMove(int x, int y);
  virtual void OnDoubleClick(int x, int y);
  virtual void OnWindowMove(int x, int y);
  // Creates the window once: 0, or 3 when the parent form has no window or the platform refuses.
  virtual int CreateWindow(std::uint32_t style, const ce::WCHAR* className, ce::HINSTANCE instance,
                           ce::HWND parent);
  virtual ce::LRESULT WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  virtual void OnSize(int width, int height);
  virtual void OnKey(int key, bool down, int flag);
  virtual void OnCreate() {}
  virtual void OnChar(int character, int flag);
  virtual void OnHotKey(int key, int modifiers, int virtualKey);
  virtual bool OnAttached(int) { return true; }
  virtual void OnDetached(int) {}
  // Runs after the form's elements are built and loaded; screens look up their elements here.
  virtual void OnLoad() {}
  virtual void OnUnload() {}
  virtual void Load() { OnLoad(); }
  virtual void Unload() { OnUnload(); }
  virtual void OnUserEvent(SEV_USER*) {}
  virtual void OnActivate(int, int) {}
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  // 1: the background counts as erased; nothing is drawn.
  virtual ce::LRESULT OnEraseBackground(ce::HDC) { return 1; }
  // The brush of an edit child's background (kept by the form); null when the control is none of
  // this form's children.
  virtual ce::HBRUSH OnCtlColor(ce::HDC dc, ce::HWND control);
  // Sets the title when it differs from the current one.
  virtual void SetWindowText(const char* text);

  // ---- Binding and life (the element calls these).
  bool Attach(SkinElement* element, int flag);
  virtual void Detach(int flag);
  SkinElement* GetElement() const { return element_; }
  // Creates the window and takes the parent's content origin: 0, or the window's error.
  virtual int Create();
  virtual bool IsWindowCreated() { return windowCreated_; }
  // Ends the window; the form's loaded state goes with it.
  virtual void EndLoad();
  int DestroyWindow();
  virtual void Enable();
  virtual void Disable();
  virtual void Show();
  virtual void Hide();
  void RestoreShown();
  // Moves the window so that the element's client area lies at x, y of the element's parent.
  virtual void SyncWindowPosition(int x, int y);
  // Resizes the window so that its client area has that size (absolute values, 0 counting as 1).
  virtual void SetClientSize(int width, int height);
  void InvalidateWindow(bool erase);
  // Element coordinates of the window's client area, inclusive.
  void InvalidateRect(const SkinRect& rect, bool erase);
  void UpdateWindow();
  // The window takes the keyboard focus.
  virtual void SetInputFocus();
  void Activate();
  // The element when it is a container, else null.
  SkinElement* GetRootContainer();
  void PostEvent(SEV_EVENT* event);
  // Posts the window's focus change (0 gained, 1 lost) to the main frame.
  void PostFocusChange(int change);
  virtual void SetFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
  bool IsFullScreen() const { return fullScreen_; }
  SkinForm* FindChildForm(ce::HWND window);
  // The pending invalid area of this window and of the windows below the element, in frame
  // coordinates; {0, 0, 0, 0} for none.
  SkinRect GetUpdateArea();
  void PostPaint();

  virtual SkinRect GetWindowRect() { return windowRect_; }
  SkinRect GetClientRect() const { return clientRect_; }
  ce::HWND GetWindow() const { return window_; }
  bool IsHidden() const { return hidden_; }
  bool HasOwnWindow() const { return ownWindow_; }
  virtual void SetPaintContext(PaintContext* context) { paintContext_ = context; }
  PaintContext* GetPaintContext() const { return paintContext_; }
  const std::vector<SkinForm*>& GetChildForms() const { return childForms_; }

 protected:
  void UpdateClientRect();
  // The parent's content origin in the window it is drawn in (its canvas origin less its viewport
  // offset); 0, 0 without parent.
  void ParentContentOrigin(int& x, int& y) const;
  // The form that holds the parent's window: the nearest form at or above the element's parent.
  SkinForm* ParentForm() const;
  void PostPointer(int action, int x, int y, bool convertAlways);
  void ReapplyFullScreen();

  SkinElement* element_ = nullptr;
  bool windowCreated_ = false;
  bool created_ = false;
  SkinRect windowRect_;
  SkinRect clientRect_;
  ce::HWND window_ = nullptr;
  bool hidden_ = false;
  int parentOffsetX_ = 0;
  int parentOffsetY_ = 0;
  bool fullScreen_ = false;
  PaintContext* paintContext_ = nullptr;
  bool ownWindow_ = false;
  std::vector<SkinForm*> childForms_;
  // The brush answered to an edit child's colour request; it must outlive the control's painting.
  ce::HBRUSH editBrush_ = nullptr;
};
