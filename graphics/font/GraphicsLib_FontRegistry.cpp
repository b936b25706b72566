/*
 * Keeps fonts in a hash map from id to pointer and releases each one as it leaves the map.
 * Register settles the id first and only then asks the factory for a font, so a refused id costs
 * no creation. Unregister and SetDefault keep defaultId_ at an id that is in the map, or at -1
 * when the map is empty. Register and SetDefault call Contains while they hold the lock, so the
 * lock has to be re-entrant.
 */
#include "graphics/font/GraphicsLib_FontRegistry.h"

#include <new>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/font/GraphicsLib_FontFactory.h"

namespace {
constexpr std::uint32_t kFontBuckets = 47;

// Steps through the automatic range and wraps before the int would overflow: 0x10000 gives
// 0x10001, 0x7FFFFFFF gives 0x10000 again.
int NextCandidate(int id) {
  return id >= 0x7FFFFFFF || id < 0 ? GraphicsLib_FontRegistry::kFirstAutomaticId : id + 1;
}
}  // namespace

GraphicsLib_FontRegistry::GraphicsLib_FontRegistry() { fonts_.InitHashTable(kFontBuckets); }

GraphicsLib_FontRegistry::~GraphicsLib_FontRegistry() {
  LockGuard guard(&lock_);
  MapPosition position = fonts_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    GraphicsLib_Font* font = nullptr;
    fonts_.GetNextAssoc(position, id, font);
    if (font != nullptr) font->Release();
  }
  fonts_.RemoveAll();
}

int GraphicsLib_FontRegistry::Register(GraphicsLib_FontFactory* factory, int id) {
  LockGuard guard(&lock_);
  if (factory == nullptr) return -1;
  if (id == -1) {
    if (nextAutomaticId_ < 0) nextAutomaticId_ = kFirstAutomaticId;
    const int start = nextAutomaticId_;
    int candidate = start;
    while (Contains(candidate)) {
      candidate = NextCandidate(candidate);
      if (candidate == start) return -1;  // every id is taken
    }
    id = candidate;
  } else if (id < 0 || id >= kFirstAutomaticId || Contains(id)) {
    return -1;
  }
  GraphicsLib_Font* font = factory->CreateFont(id);
  if (font == nullptr) return -1;
  // Moves on only after the factory has succeeded, so a failed creation uses up no id. An id freed
  // later is not handed out again until the search wraps round.
  if (id >= kFirstAutomaticId) nextAutomaticId_ = NextCandidate(id);
  fonts_[id] = font;
  if (defaultId_ == -1 || fonts_.GetCount() == 1) defaultId_ = id;
  return id;
}

bool GraphicsLib_FontRegistry::Unregister(int id) {
  LockGuard guard(&lock_);
  GraphicsLib_Font* font = nullptr;
  if (!fonts_.Lookup(id, font)) return false;
  fonts_.RemoveKey(id);
  if (font != nullptr) font->Release();
  if (id == defaultId_) {
    defaultId_ = -1;
    MapPosition position = fonts_.GetStartPosition();
    if (position != nullptr) {
      std::int32_t first = -1;
      GraphicsLib_Font* ignored = nullptr;
      // The new default is whichever entry the map lists first, which need not be the lowest id.
      fonts_.GetNextAssoc(position, first, ignored);
      defaultId_ = first;
    }
  }
  return true;
}

bool GraphicsLib_FontRegistry::SetDefault(int id) {
  LockGuard guard(&lock_);
  if (id < 0 || !Contains(id)) return false;
  defaultId_ = id;
  return true;
}

int GraphicsLib_FontRegistry::GetDefault() {
  LockGuard guard(&lock_);
  return defaultId_;
}

bool GraphicsLib_FontRegistry::Contains(int id) {
  LockGuard guard(&lock_);
  GraphicsLib_Font* font = nullptr;
  return fonts_.Lookup(id, font);
}

GraphicsLib_Font* GraphicsLib_FontRegistry::GetFont(int id) {
  LockGuard guard(&lock_);
  GraphicsLib_Font* font = nullptr;
  return fonts_.Lookup(id, font) ? font : nullptr;
}

GraphicsLib_FontRegistry* CreateFontRegistry() { return new (std::nothrow) GraphicsLib_FontRegistry; }
