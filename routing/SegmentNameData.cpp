/*
 * Keeps the texts that belong to a route segment (typed entries, signs, names and an own name) and
 * picks the ones to show. The preferText fields select an entry type through IsPreferred, which
 * both FindText and GetComposedText apply. The composed text is built on first request and kept
 * until Clear, so entries and preferences need to be in place before it is asked for. Returned
 * text pointers refer to storage owned by this object.
 */
#include "routing/SegmentNameData.h"

#include <cstring>

// Clear has to come first, because AddSign appends: this way the given sign is the one
// GetFirstSign returns.
void SegmentNameData::Set(const char* signText, int roadClass, int nameType, std::uint8_t vb, std::int32_t v) {
  Clear();
  AddSign(signText, 0);
  SetClass(roadClass);
  SetNameType(nameType);
  valueByte = vb;
  value = v;
}

void SegmentNameData::SetOwnName(const char* text) {
  if (text == nullptr || text[0] == '\0') {
    ownName.clear();
    hasOwnName = 0;
    return;
  }
  ownName = text;
  hasOwnName = 1;
}

// Class and name type share one byte, the class in the low and the type in the high four bits, and
// each setter preserves the other's half. Class 5 with name type 2 gives 0x25; larger values lose
// their upper bits.
void SegmentNameData::SetClass(int roadClass) {
  typeByte = static_cast<std::uint8_t>((typeByte & 0xF0) | (roadClass & 0x0F));
}

void SegmentNameData::SetNameType(int nameType) {
  typeByte = static_cast<std::uint8_t>((typeByte & 0x0F) | ((nameType & 0x0F) << 4));
}

void SegmentNameData::Clear() {
  typeByte = kClearedType;
  valueByte = 0;
  value = 0;
  preferText0 = preferText1 = preferText2 = preferText3 = 0;
  ownName.clear();
  hasOwnName = 0;
  composedText.reset();
  entries.clear();
  signs.clear();
  names.clear();
}

// The first nonzero preference wins, in the order 2, 0, 1, 3, and with none set every usable entry
// passes.
bool SegmentNameData::IsPreferred(const SegmentText& entry) const {
  if (!entry.IsUsable()) return false;
  if (preferText2 != 0) return entry.type == 2;
  if (preferText0 != 0) return entry.type == 0;
  if (preferText1 != 0) return entry.type == 1;
  if (preferText3 == 0) return true;
  return entry.type == 3;
}

// Takes the first preferred entry in insertion order. Both outputs are optional, so passing null
// for them only tests whether one exists.
bool SegmentNameData::FindText(char* buffer, int capacity, std::int32_t* valueOut) const {
  for (const auto& entry : entries) {
    if (!IsPreferred(*entry)) continue;
    if (buffer != nullptr && capacity > 0) {
      const std::size_t length = entry->text.size() + 1;  // with the terminating 0
      std::memcpy(buffer, entry->text.c_str(), length < static_cast<std::size_t>(capacity) ? length : capacity);
    }
    if (valueOut != nullptr) *valueOut = entry->value;
    return true;
  }
  return false;
}

// Joins the preferred entries with slashes, so "A5" and "B10" become "A5/B10". The result is null
// without entries, but an empty string when entries exist and none is preferred.
const char* SegmentNameData::GetComposedText() {
  if (entries.empty()) return nullptr;
  if (composedText) return composedText.get();
  composedText = std::make_unique<char[]>(kComposedSize);  // zeroed
  char* out = composedText.get();
  // The last byte is never written and stays 0, which terminates the text even when it is cut off.
  const int limit = kComposedSize - 1;
  int used = 0;
  bool first = true;
  for (const auto& entry : entries) {
    if (!IsPreferred(*entry)) continue;
    // A further entry needs room for the slash and at least one character, so the text cannot end
    // in a bare separator for lack of space.
    if (limit - used < 2) break;
    if (!first) out[used++] = '/';
    first = false;
    for (char c : entry->text) {
      if (used >= limit) break;
      out[used++] = c;
    }
  }
  return out;
}

const char* SegmentNameData::GetFirstSign() const { return signs.empty() ? nullptr : signs.front().text.c_str(); }

const char* SegmentNameData::GetFirstName(std::uint8_t* valueOut) const {
  if (names.empty()) return nullptr;
  if (valueOut != nullptr) *valueOut = static_cast<std::uint8_t>(names.front().value);
  return names.front().text.c_str();
}

// Each entry is its own heap object, so the returned pointer stays valid while the list grows,
// until the entry is removed, as by Clear.
SegmentText* SegmentNameData::AddEntry(const char* text, std::uint8_t type, std::int32_t v) {
  auto entry = std::make_unique<SegmentText>();
  entry->Set(text, type, v);
  entries.push_back(std::move(entry));
  return entries.back().get();
}

void SegmentNameData::AddSign(const char* text, std::int32_t v) { signs.emplace_back(text, v); }

void SegmentNameData::AddName(const char* text, std::int32_t v, const char* secondText, std::uint8_t flag) {
  GuidanceNameItem item;
  // Null texts become empty ones, as a std::string must not be assigned from a null pointer.
  item.text = text != nullptr ? text : "";
  item.value = v;
  item.secondText = secondText != nullptr ? secondText : "";
  item.flag = flag;
  names.push_back(std::move(item));
}
