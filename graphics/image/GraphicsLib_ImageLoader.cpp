/*
 * Turns image bytes or image files into surfaces by handing them to registered decoders, which it
 * owns and keeps by name. Loading from a file reads it whole into a buffer and then follows the
 * same path as loading from memory. One lock covers the registry and is held through decoding, so
 * the file path takes it a second time on the same thread and it must allow that.
 */
#include "graphics/image/GraphicsLib_ImageLoader.h"

#include <memory>
#include <new>

#include "foundation/File.h"
#include "graphics/image/GraphicsLib_LoadStrategy.h"

namespace {

bool HasText(const char* text) { return text != nullptr && text[0] != 0; }

// Read access, shared reading, existing file only, normal attributes.
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kShareRead = 1;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kNormalAttributes = 0x80;

}  // namespace

GraphicsLib_ImageLoader::GraphicsLib_ImageLoader() : strategies_(0, 10) {}

GraphicsLib_ImageLoader::~GraphicsLib_ImageLoader() {
  LockGuard hold(&lock_);
  MapPosition position = strategies_.GetStartPosition();
  while (position != nullptr) {
    const char* name = nullptr;
    void* value = nullptr;
    strategies_.GetNextAssoc(position, name, value);
    delete static_cast<GraphicsLib_LoadStrategy*>(value);
  }
  strategies_.RemoveAll();
}

bool GraphicsLib_ImageLoader::Register(GraphicsLib_LoadStrategy* strategy) {
  if (strategy == nullptr) return false;
  const char* name = strategy->GetName();
  if (!HasText(name)) return false;
  LockGuard hold(&lock_);
  void* existing = nullptr;
  if (strategies_.Lookup(name, existing)) return existing == strategy;
  // The key is the strategy's own name pointer, not a copy, so that text must stay valid while the
  // strategy is registered.
  strategies_[name] = strategy;
  return true;
}

bool GraphicsLib_ImageLoader::Unregister(const char* name) {
  if (!HasText(name)) return false;
  LockGuard hold(&lock_);
  return strategies_.RemoveKey(name);
}

bool GraphicsLib_ImageLoader::UnregisterStrategy(GraphicsLib_LoadStrategy* strategy) {
  if (strategy == nullptr) return false;
  const char* name = strategy->GetName();
  if (!HasText(name)) return false;
  return Unregister(name);
}

Surface* GraphicsLib_ImageLoader::LoadFromMemory(const std::uint8_t* data, int length, const char* strategyName) {
  LockGuard hold(&lock_);
  if (strategies_.IsEmpty()) return nullptr;
  void* named = nullptr;
  // A strategy found by name gets the bytes without a CanLoad check; an unknown name falls through
  // to the search below.
  if (HasText(strategyName) && strategies_.Lookup(strategyName, named)) {
    return static_cast<GraphicsLib_LoadStrategy*>(named)->Load(data, length);
  }
  MapPosition position = strategies_.GetStartPosition();
  while (position != nullptr) {
    const char* name = nullptr;
    void* value = nullptr;
    strategies_.GetNextAssoc(position, name, value);
    auto* strategy = static_cast<GraphicsLib_LoadStrategy*>(value);
    // The first strategy to accept the bytes decides the result: if its Load then returns null, no
    // other one is tried.
    if (strategy->CanLoad(data, length)) return strategy->Load(data, length);
  }
  return nullptr;
}

Surface* GraphicsLib_ImageLoader::LoadFromFile(const char* path, const char* strategyName) {
  if (!HasText(path)) return nullptr;
  LockGuard hold(&lock_);
  if (strategies_.IsEmpty()) return nullptr;
  File file(String(path), kGenericRead, kShareRead, kOpenExisting, kNormalAttributes);
  if (file.Open() != 0) return nullptr;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // A nonzero high half means 4 GB or more. The limit on the low half also keeps the later cast to
  // int in range.
  if (file.GetSize(low, high) != 0 || high != 0 || low > kMaxFileBytes) {
    file.Close();
    return nullptr;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[low == 0 ? 1 : low]);
  if (!buffer) {
    file.Close();
    return nullptr;
  }
  std::uint32_t total = 0;
  // A read may deliver less than asked: with 600 of 1000 bytes in, the next call asks for 400 at
  // offset 600. A count of 0 ends the loop, which could otherwise spin forever.
  while (total < low) {
    std::uint32_t count = 0;
    const int result = file.Read(buffer.get() + total, low - total, count);
    total += count;
    if (result != 0 || count == 0) break;
  }
  file.Close();
  if (total < low) return nullptr;
  return LoadFromMemory(buffer.get(), static_cast<int>(low), strategyName);
}

// The leading :: picks the free function; without it the method would call itself.
bool GraphicsLib_ImageLoader::FileExists(const char* path) { return ::FileExists(path); }
