// Focus highlights. A FocusRenderer keeps the colours, border width and corner size of a
// highlight; DefaultFocusRenderer draws it (icons, buttons and lists use the application's one,
// whose fields the skin's System section sets). PlatformFocusFrameRenderer draws the focus frame
// that elements get from the element factory.
#pragma once

#include <cstdint>
#include <map>

#include "foundation/Colour.h"
#include "skin/FocusFrameRenderer.h"
#include "skin/SkinPen.h"
#include "skin/SkinRect.h"

class SkinCanvas;
class SkinElement;

class FocusRenderer {
 public:
  virtual ~FocusRenderer() = default;
  // Unset colours take the renderer's own; nothing is drawn without a fill colour.
  virtual void Draw(SkinCanvas* canvas, const Colour& border, const Colour& fill, const SkinRect& rect,
                    SkinElement* element) = 0;

  Colour focusColour;
  Colour borderColour;
  std::int16_t borderWidth = 1;
  SkinPoint cornerSize;
};

class DefaultFocusRenderer : public FocusRenderer {
 public:
  void Draw(SkinCanvas* canvas, const Colour& border, const Colour& fill, const SkinRect& rect,
            SkinElement* element) override;
};

// Further focus renderers by number; the set owns them.
class FocusRendererSet {
 public:
  FocusRendererSet() = default;
  FocusRendererSet(const FocusRendererSet&) = delete;
  FocusRendererSet& operator=(const FocusRendererSet&) = delete;
  ~FocusRendererSet();
  // Takes the renderer, deleting one kept under the number before.
  void Set(int number, FocusRenderer* renderer);
  FocusRenderer* Get(int number) const;

 private:
  std::map<int, FocusRenderer*> renderers_;
};

class PlatformFocusFrameRenderer : public FocusFrameRenderer {
 public:
  // The platform id is read once, here.
  PlatformFocusFrameRenderer();
  explicit PlatformFocusFrameRenderer(int platformId) : platformId_(platformId) {}
  // The program's one frame renderer (the element factory hands it to elements).
  static PlatformFocusFrameRenderer& Instance();

  // Platforms 7 and 8: a red frame 2 wide around elements over 4 pixels; others: a dashed black
  // frame inset by 3 around elements over 6 pixels.
  void Draw(SkinCanvas* canvas, SkinElement* element) override;
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  int GetPlatformId() const { return platformId_; }

 private:
  bool enabled_ = true;
  int platformId_;
};
