/*
 * Hands out reference-counted string blocks from the C heap, each a header with its characters
 * behind it. A block remembers its manager, so the last Release finds its way back to Free, which
 * leaves the static nil block alone.
 */
#include "foundation/audiomanager_src/util/UtStringMgr.h"

#include <cstdlib>
#include <new>

#include "foundation/audiomanager_src/util/UtilAssert.h"

namespace {

// The nil block with room for a terminator of either character size. It starts with two
// references so that balanced add/release pairs never free it.
struct NilBlock {
  UtStringData header;
  char16_t terminator[4];
};

}  // namespace

void UtStringData::Release() {
  // A former count of 1 means the last reference is gone; a negative, locked count ends the block
  // too.
  if (refs.fetch_sub(1) <= 1) manager->Free(this);
}

UtStringMgr::UtStringMgr() {
  static NilBlock nil{{this, 0, 0, {2}}, {0, 0, 0, 0}};
  nil_ = &nil.header;
}

UtStringMgr::~UtStringMgr() = default;

UtStringMgr* UtStringMgr::Global() {
  static UtStringMgr* manager = new UtStringMgr;  // lives as long as the strings that use it
  return manager;
}

std::size_t UtStringMgr::BlockBytes(int chars, int charSize) {
  // For 5 characters of size 2, 13 rounds down to 8, giving 16 bytes plus header; capacity 5 | 7 =
  // 7 and the terminator fill them.
  return static_cast<std::size_t>((chars + 8) & ~7) * static_cast<std::size_t>(charSize) + sizeof(UtStringData);
}

UtStringData* UtStringMgr::Allocate(int chars, int charSize) {
  if (!UT_ASSERT(chars >= 0)) return nullptr;
  void* memory = std::malloc(BlockBytes(chars, charSize));
  if (!UT_ASSERT(memory != nullptr)) return nullptr;
  auto* data = new (memory) UtStringData{this, 0, chars | 7, {1}};
  static_cast<char*>(data->Chars())[0] = 0;
  if (charSize > 1) static_cast<char*>(data->Chars())[1] = 0;
  return data;
}

void UtStringMgr::Free(UtStringData* data) {
  if (!data || data == nil_) return;
  data->~UtStringData();
  std::free(data);
}

UtStringData* UtStringMgr::Reallocate(UtStringData* data, int chars, int charSize) {
  if (!UT_ASSERT(chars >= 0) || !data) return nullptr;
  // On success the old pointer is dead and only the returned one counts; length and refs move
  // along unchanged. The nil block must not come here, as it is not heap memory.
  void* memory = std::realloc(data, BlockBytes(chars, charSize));
  if (!UT_ASSERT(memory != nullptr)) return nullptr;
  auto* resized = static_cast<UtStringData*>(memory);
  resized->capacity = chars | 7;
  return resized;
}

UtStringData* UtStringMgr::GetNilString() {
  nil_->AddRef();
  return nil_;
}

UtStringMgr* UtStringMgr::Clone() { return this; }
