/*
 * Keeps one 16-bit bitmap of the screen's size and a list of changed rectangles, both in a single
 * State behind one mutex. Surface, Read and Compose first let EnsureSurface make or replace the
 * bitmap, which also restarts the list with the whole screen. Drawing code feeds the list through
 * MarkChanged, and the display empties it through TakeChanges and gets a picture from Compose.
 */
#include "platform/Screen.h"

#include <algorithm>
#include <mutex>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Sip.h"
#include "platform/gdi/GdiObjects.h"

namespace ce::screen {

namespace {

constexpr std::size_t kMaxChanges = 32;

struct State {
  std::mutex lock;
  HBITMAP surface = nullptr;
  void* bits = nullptr;
  int width = 0;
  int height = 0;
  std::vector<RECT> changes;
};

State& TheState() {
  static State* state = new State;  // lives until the process ends: DCs may outlive statics
  return *state;
}

// Shared edges count as inside, so a rectangle is inside itself and MarkChanged drops exact
// repeats.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Under the lock.
void EnsureSurface(State& s) {
  const int width = std::max(1, GetSystemMetrics(SM_CXSCREEN));
  const int height = std::max(1, GetSystemMetrics(SM_CYSCREEN));
  if (s.surface && width == s.width && height == s.height) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_BITFIELDS;
  info.bmiMasks[0] = 0xF800;
  info.bmiMasks[1] = 0x07E0;
  info.bmiMasks[2] = 0x001F;
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // On failure the old surface, its size and the change list stay as they were, and the next call
  // tries again.
  if (!surface) return;
  // DCs still drawing into the old surface keep it alive; only the handle goes.
  if (s.surface) DeleteObject(s.surface);
  s.surface = surface;
  s.bits = bits;
  s.width = width;
  s.height = height;
  s.changes.assign(1, RECT{0, 0, width, height});
}

}  // namespace

HBITMAP Surface() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  EnsureSurface(s);
  return s.surface;
}

Pixels Read() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  EnsureSurface(s);
  // Rows of a DIB are padded to four bytes: a width of 241 takes 482 bytes and gets a stride of
  // 484.
  return Pixels{static_cast<const std::uint16_t*>(s.bits), s.width, s.height, ((s.width * 2 + 3) / 4) * 4};
}

bool ShownInputPanel(RECT& rect) {
  SIPINFO info{};
  info.cbSize = sizeof(SIPINFO);
  if (!SipGetInfo(&info) || !(info.fdwFlags & SIPF_ON)) return false;
  rect = info.rcSipRect;
  return true;
}

std::vector<COLORREF> Compose() {
  RECT panel{};
  const bool withPanel = ShownInputPanel(panel);
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  EnsureSurface(s);
  std::vector<COLORREF> out;
  if (!s.bits) return out;
  // The programs draw into the surface on their own threads (Painter holds this lock meanwhile).
  const std::shared_ptr<gdi::Bitmap> bitmap = gdi::FindBitmap(s.surface);
  std::unique_lock<std::recursive_mutex> pixels;
  // The state lock comes first and the pixel lock second; a thread taking them the other way round
  // could deadlock with this one.
  if (bitmap) pixels = std::unique_lock<std::recursive_mutex>(bitmap->PixelLock());
  out.reserve(static_cast<std::size_t>(s.width) * s.height);
  const int stride = ((s.width * 2 + 3) / 4) * 4;
  for (int y = 0; y < s.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const unsigned char*>(s.bits) + y * stride);
    for (int x = 0; x < s.width; ++x) {
      if (withPanel && x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom) {
        out.push_back(RGB(0xC0, 0xC0, 0xC0));
        continue;
      }
      const std::uint16_t v = row[x];
      // Shifting left leaves the low bits zero, so white 0xFFFF becomes 248, 252, 248.
      out.push_back(RGB(static_cast<BYTE>((v >> 11) << 3), static_cast<BYTE>(((v >> 5) & 0x3F) << 2),
                        static_cast<BYTE>((v & 0x1F) << 3)));
    }
  }
  return out;
}

void MarkChanged(const RECT& rect) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  // Before the first surface both sizes are 0, so the rectangle clips to nothing; EnsureSurface
  // marks the whole screen anyway when it makes one.
  const RECT whole{0, 0, s.width, s.height};
  const RECT r{std::max(rect.left, whole.left), std::max(rect.top, whole.top), std::min(rect.right, whole.right),
               std::min(rect.bottom, whole.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  for (const RECT& known : s.changes) {
    if (Inside(r, known)) return;
  }
  s.changes.erase(std::remove_if(s.changes.begin(), s.changes.end(), [&](const RECT& known) { return Inside(known, r); }),
                  s.changes.end());
  // Checked after the covered rectangles are gone, so a large one that swallows others need not
  // collapse the list; with 32 still left, a further one does.
  if (s.changes.size() >= kMaxChanges) {
    s.changes.assign(1, whole);
    return;
  }
  s.changes.push_back(r);
}

std::vector<RECT> TakeChanges() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<RECT> out;
  out.swap(s.changes);
  return out;
}

}  // namespace ce::screen
