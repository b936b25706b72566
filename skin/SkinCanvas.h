// The drawing context of one element, as the element sees it: where the element lies on the
// surface it draws into (its origin), the rectangle being painted (its clip), pen, brush and font,
// and the drawing calls the element's own painting makes, in element coordinates. Elements with a
// window of their own, and those that ask for it, draw into an off-screen surface that the
// frame's paint context later copies to the window; all others draw into the surface of the
// nearest ancestor that has one. A renderer exists only between the outermost BeginPaint and its
// EndPaint; drawing outside that answers false and draws nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/render/Brush.h"
#include "graphics/render/Pen.h"
#include "platform/Types.h"
#include "skin/SkinPen.h"
#include "skin/SkinRect.h"

class PaintContext;
class Renderer;
class SkinBitmap;
class SkinElement;
class SkinFont;
class Surface;
class TextLayout;
struct Colour;

class SkinCanvas {
 public:
  // Text flags beyond the alignment bits.
  static constexpr int kWordBreak = 0x80;
  static constexpr int kMeasureOnly = 0x100;
  // DrawTextInRect: a line too wide for the rectangle ends with the mark (TextLayout::Shorten),
  // for a list's rows and a drop-down's choice, whose neighbours would cover what runs past it.
  static constexpr int kShortenToFit = 0x200;

  explicit SkinCanvas(SkinElement* owner = nullptr);
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;
  // Releases the renderer and the own surface.
  virtual ~SkinCanvas();

  // ---- Life. 0 when the canvas is ready for the created element.
  virtual int Prepare();
  virtual void Unprepare() { prepared_ = false; }
  virtual void UseOwnSurface();
  // True when this canvas or an ancestor's has an off-screen surface of its own.
  virtual bool HasSurface();
  // -1 takes the element's width or height; an own surface is made anew at the new size.
  virtual void Resize(int width, int height);

  // ---- Painting; the pairs nest.
  virtual void BeginPaint();
  virtual void EndPaint();
  virtual SkinRect GetClip() { return clip_; }
  virtual void SetClip(const SkinRect& clip) { clip_ = clip; }
  virtual void InvalidateRect(const SkinRect& rect, bool erase);
  virtual void UpdateWindow();
  // The window of the nearest form at or above the owner; null without.
  ce::HWND GetWindowHandle();

  // ---- Position: the element's top-left corner on the surface it draws into.
  virtual int GetScreenX();
  virtual int GetScreenY();
  void UpdateOrigin();
  virtual SkinElement* GetOwner() { return owner_; }
  virtual void SetOwner(SkinElement* owner) { owner_ = owner; }
  void SetPaintContext(PaintContext* context) { paintContext_ = context; }

  // ---- Pen, brush, font. Null pen or brush: none.
  virtual bool SetPen(const SkinPen* pen);
  virtual bool SetBrush(const SkinBrush* brush);
  // Changes nothing; 0.
  virtual int SetBkMode(int) { return 0; }
  // False, and font 0 selected, when the frame has no font of that id.
  bool SelectFont(int fontId);
  int GetFontHeight();
  int GetFontAscent();
  // The width of the text in that font; 0 for a null text.
  int MeasureText(const char* text, int fontId);
  // The columns, from where drawing starts the text, between which its letters lie: left the
  // first, right one past the last (GraphicsLib_Font::MeasureInk); a font that cannot tell gives
  // 0 and the measured width.
  void MeasureInk(const char* text, int fontId, int& left, int& right);
  bool GetTextExtent(const char* text, int& width, int& height, int angle);

  // ---- Shapes; rectangles inclusive.
  bool DrawLine(int x1, int y1, int x2, int y2);
  bool DrawRectangle(int x1, int y1, int x2, int y2);
  virtual bool DrawRect(const SkinRect& rect);
  virtual bool DrawRoundRect(const SkinRect& rect, SkinPoint corner);
  // Radius 0 draws nothing (true).
  bool DrawCircle(int centreX, int centreY, int radius);
  // A radius of 0 draws nothing (true).
  bool DrawEllipse(int centreX, int centreY, int radiusX, int radiusY);
  bool DrawEllipseInRect(const SkinRect& rect);
  bool DrawPolygon(const SkinPoint* points, int count);
  bool DrawArc(int x1, int y1, int x2, int y2, int startX, int startY, int endX, int endY, int lineWidth);

  // ---- Bitmaps: the source rectangle of the bitmap to the destination's top-left corner; a set
  // transparent colour is left out.
  bool DrawBitmapPart(SkinBitmap* bitmap, const SkinRect& destination, const SkinRect& source,
                      const Colour* transparent);
  bool DrawBitmap(Surface* surface, const SkinRect& destination, const SkinRect& source, const Colour* transparent);
  // The pen colour through a grey bitmap used as coverage.
  bool BlendBitmapPart(SkinBitmap* bitmap, const SkinRect& destination, const SkinRect& source);

  // ---- Text.
  bool DrawTextInRect(const char* text, const SkinRect& rect, int flags, const char* breakChars, int maxLines,
                      int angle);
  virtual bool DrawTextLayout(TextLayout* layout, const SkinRect& rect, int flags, int firstLine, int angle);
  // One run of text in the selected font (font 0 when none is).
  bool DrawString(const char* text, const SkinRect& rect, int flags, int angle);

  // ---- For the paint context and tests.
  Surface* GetOwnSurface() const { return ownSurface_; }
  // The surface drawn into: the own one, or the nearest ancestor's.
  Surface* FindSurface();
  Renderer* GetRenderer() const { return renderer_; }
  bool UsesOwnSurface() const { return usesOwnSurface_; }
  const SkinPen& GetPen() const { return pen_; }
  SkinFont* GetSelectedFont() const { return font_; }
  int GetOriginX() const { return originX_; }
  int GetOriginY() const { return originY_; }

 private:
  bool OwnerHasForm() const;
  void ReleaseRenderer();
  void MakeOwnSurface();
  void HandFontToRenderer();
  bool Blit(Surface* surface, const SkinRect& destination, const SkinRect& source, const Colour* transparent);

  std::unique_ptr<std::int32_t[]> pointBuffer_;
  int pointCapacity_ = 0;
  Surface* ownSurface_ = nullptr;
  Renderer* renderer_ = nullptr;
  SkinRect clip_;
  PaintContext* paintContext_ = nullptr;
  bool usesOwnSurface_ = false;
  bool prepared_ = false;
  int originX_ = 0;
  int originY_ = 0;
  int width_ = -1;
  int height_ = -1;
  SkinBrush brush_{Colour(), SkinBrush::kEmpty};
  SkinPen pen_;
  SkinFont* font_ = nullptr;
  SkinElement* owner_;
  int beginCount_ = 0;
  Pen rendererPen_;
  Brush rendererBrush_;
};
