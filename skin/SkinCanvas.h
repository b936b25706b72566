// The drawing context of one element, as the element sees it: where the element lies on the
// surface it draws into, the rectangle being painted, pen and brush, and the drawing calls the
// element's own painting makes. All coordinates are the element's.
#pragma once

#include "skin/SkinPen.h"
#include "skin/SkinRect.h"

class SkinElement;
class TextLayout;

class SkinCanvas {
 public:
  virtual ~SkinCanvas() = default;

  // Life: 0 when the canvas is ready for the created element.
  virtual int Prepare() = 0;
  virtual void Unprepare() = 0;
  virtual void UseOwnSurface() = 0;
  // True when this canvas or an ancestor's has an off-screen surface of its own.
  virtual bool HasSurface() = 0;
  virtual void Resize(int width, int height) = 0;

  // Painting happens between these two; they nest.
  virtual void BeginPaint() = 0;
  virtual void EndPaint() = 0;
  virtual SkinRect GetClip() = 0;
  virtual void SetClip(const SkinRect& clip) = 0;
  virtual void InvalidateRect(const SkinRect& rect, bool erase) = 0;
  virtual void UpdateWindow() = 0;

  // The element's position on the surface it draws into.
  virtual int GetScreenX() = 0;
  virtual int GetScreenY() = 0;
  virtual SkinElement* GetOwner() = 0;
  virtual void SetOwner(SkinElement* owner) = 0;

  // Null pen or brush: none.
  virtual void SetPen(const SkinPen* pen) = 0;
  virtual void SetBrush(const SkinBrush* brush) = 0;
  virtual int SetBkMode(int mode) = 0;
  virtual bool DrawRect(const SkinRect& rect) = 0;
  virtual bool DrawRoundRect(const SkinRect& rect, SkinPoint corner) = 0;
  virtual bool DrawTextLayout(TextLayout* layout, const SkinRect& rect, int flags, int firstLine, int angle) = 0;
};
