// The window behind an element, as the element sees it: created, titled, shown, enabled, placed
// and sized together with the element, told when it is loaded and handed user events.
#pragma once

#include "skin/SkinRect.h"

class PaintContext;
class SEV_USER;

class SkinForm {
 public:
  virtual ~SkinForm() = default;

  // Creates the window once: 0, or an error code.
  virtual int Create() = 0;
  virtual bool IsWindowCreated() = 0;
  // Ends the window; the form's loaded state goes with it.
  virtual void EndLoad() = 0;
  virtual void Detach(int flag) = 0;
  // The answer becomes the element's loading result.
  virtual bool OnElementLoaded() = 0;
  virtual void OnUserEvent(SEV_USER* event) = 0;

  virtual void SetWindowText(const char* text) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  // Moves the window so that its client area lies at x, y of the element's parent.
  virtual void SyncWindowPosition(int x, int y) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual SkinRect GetWindowRect() = 0;
  virtual void SetPaintContext(PaintContext* context) = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  // The window takes the keyboard focus.
  virtual void SetInputFocus() = 0;
};
