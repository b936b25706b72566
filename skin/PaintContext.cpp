/*
 * Collects the canvases painted off-screen during a pass and copies them to their windows in
 * Present. Open and Close bracket this work and hold the frame's hard-key registrations in
 * between. The queue keeps plain pointers, so a canvas must call Forget before it is destroyed.
 */
#include "skin/PaintContext.h"

#include <algorithm>

#include "graphics/surface/Surface.h"
#include "platform/Gdi.h"
#include "platform/Windows.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinElement.h"
#include "skin/SkinForm.h"
#include "foundation/TextFunctions.h"
#include "skin/FocusRenderer.h"
#include "skin/SkinFrameImpl.h"

namespace {
constexpr int kOtherBufferMode = 2;  // "doublebuffer" neither "enabled" nor "dib"
constexpr int kFirstHardKey = 192, kLastHardKey = 196;  // "hk1" .. "hk5"
constexpr unsigned kHardKeyModifier = 8;
}  // namespace

int PaintContext::Open() {
  if (!frame_) return 0;
  doubleBuffer_ = frame_->GetDoubleBufferMode() != kOtherBufferMode;
  SkinForm* form = frame_->GetOwnForm();
  const ce::HWND window = form ? form->GetWindow() : nullptr;
  if (window) {
    for (const auto& entry : frame_->GetGlobalHotKeys()) {
      const int code = entry.first;
      // Codes 192 to 196 pass and are registered as 193 to 197.
      if (code < kFirstHardKey || code > kLastHardKey) continue;
      // A key another window holds stays with it.
      if (ce::RegisterHotKey(window, code + 1, kHardKeyModifier, static_cast<unsigned>(code + 1))) {
        // Only successful registrations are remembered, so Close releases just the keys this
        // context obtained.
        hotKeys_.push_back(code + 1);
      }
    }
    hotKeyWindow_ = window;
  }
  if (const char* renderer = frame_->GetRootProperty("focusrenderer"); renderer && CompareTextsNoCase(renderer, "disabled") == 0) {
    PlatformFocusFrameRenderer::Instance().SetEnabled(false);
  }
  return 1;
}

void PaintContext::Close() {
  queue_.clear();
  for (int id : hotKeys_) ce::UnregisterHotKey(hotKeyWindow_, id);
  hotKeys_.clear();
  hotKeyWindow_ = nullptr;
}

void PaintContext::Queue(SkinCanvas* canvas) {
  if (canvas && std::find(queue_.begin(), queue_.end(), canvas) == queue_.end()) queue_.push_back(canvas);
}

void PaintContext::Forget(SkinCanvas* canvas) { queue_.erase(std::remove(queue_.begin(), queue_.end(), canvas), queue_.end()); }

void PaintContext::Present() {
  std::vector<SkinCanvas*> queue;
  // The queue is emptied up front, so a canvas queued while this loop runs waits for the next
  // Present.
  queue.swap(queue_);
  for (SkinCanvas* canvas : queue) {
    SkinElement* owner = canvas->GetOwner();
    const ce::HWND window = canvas->GetWindowHandle();
    Surface* surface = canvas->FindSurface();
    const SkinRect clip = canvas->GetClip();
    if (owner && window && surface && surface->GetBitmapHandle() && (owner->GetForm() || canvas->UsesOwnSurface())) {
      // A canvas with a surface of its own but no window of its own lies somewhere in its window.
      const bool offset = canvas->UsesOwnSurface() && !owner->GetForm();
      SkinElement* parent = owner->GetParent();
      // The parent's position plus the element's own, less the parent's scrolling: a parent at
      // 100, an element at 20 and a viewport at 30 give 90.
      const int dx = offset && parent ? parent->GetCanvasScreenX() + owner->GetX() - parent->GetViewportX() : 0;
      const int dy = offset && parent ? parent->GetCanvasScreenY() + owner->GetY() - parent->GetViewportY() : 0;
      ce::PAINTSTRUCT paint{};
      // BeginPaint limits drawing to the window's invalid region and marks that region valid, so
      // the copy shows only where the window was invalidated. It needs the matching EndPaint even
      // when no memory context could be made.
      const ce::HDC windowDc = ce::BeginPaint(window, &paint);
      const ce::HDC memory = windowDc ? ce::CreateCompatibleDC(windowDc) : nullptr;
      if (memory) {
        const ce::HGDIOBJ previous = ce::SelectObject(memory, surface->GetBitmapHandle());
        // Clip edges are inclusive, hence the + 1: x1 10 and x2 19 copy 10 columns.
        ce::BitBlt(windowDc, clip.x1 + dx, clip.y1 + dy, clip.x2 - clip.x1 + 1, clip.y2 - clip.y1 + 1, memory, clip.x1,
                   clip.y1, ce::SRCCOPY);
        // The surface's bitmap has to be deselected before the context is deleted, since a bitmap
        // can be selected into only one context at a time.
        ce::SelectObject(memory, previous);
        ce::DeleteDC(memory);
      }
      ce::EndPaint(window, &paint);
    }
    // The clip is reset even for a canvas that was skipped above.
    canvas->SetClip(SkinRect{0, 0, 0, 0});
  }
}
