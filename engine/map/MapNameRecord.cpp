/*
 * Reads names straight out of a name part, copying text only into a buffer the caller passes.
 * InitFromElement must succeed first: it finds the element's record and sets the bounds; the
 * getters then reach a list through ListStart and a name through StepNames. Returned name pointers
 * lie inside the part, so its bytes must outlive them. GetPreferredName ranks typed names by
 * category, and both text builders rest on it. BuildRunTable reads the same part without a view.
 */
#include "engine/map/MapNameRecord.h"

#include <cstring>

#include "engine/map/MapBytes.h"

namespace {

struct PriorityRow {
  // Entry k - 1 belongs to typed-name kind k. In the first row kind 2 holds priority 1 and wins,
  // kind 1 comes next with 2, and kind 6 holds 0 and is never picked.
  std::uint8_t priorities[6];
  std::initializer_list<std::uint16_t> codes;
};

// Which typed-name kind each category shows first.
const PriorityRow kPriorityRows[] = {
    {{2, 1, 3, 4, 5, 0}, {1}},
    {{1, 2, 3, 4, 5, 0}, {2, 34}},
    {{4, 1, 2, 3, 0, 0}, {7, 33, 39, 43, 93, 96}},
    {{3, 1, 2, 0, 0, 0}, {31, 36, 41, 44, 75}},
    {{1, 2, 3, 0, 0, 0}, {0,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 27, 30, 32, 40, 45, 46,
                          47, 48, 50, 53, 54, 55, 56, 57, 59, 60, 65, 66, 81, 85, 86, 87, 89,
                          90, 98, 100, 102, 200, 202, 210, 212, 213, 214, 215, 216, 217}},
    {{0, 1, 2, 0, 0, 0}, {49}},
    {{1, 2, 3, 4, 5, 6}, {51}},
    {{1, 2, 3, 4, 0, 0}, {52, 58, 62}},
};

// Length of the NUL-terminated text at p, or -1 when no terminator lies before end.
long TextLength(const std::uint8_t* p, const std::uint8_t* end) {
  if (p == nullptr || p >= end) return -1;
  const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
  return nul == nullptr ? -1 : static_cast<const std::uint8_t*>(nul) - p;
}

}  // namespace

const std::uint8_t* CategoryNamePriorities(std::uint32_t categoryCode) {
  for (const PriorityRow& row : kPriorityRows) {
    for (std::uint16_t code : row.codes) {
      if (code == categoryCode) return row.priorities;
    }
  }
  return nullptr;
}

std::uint16_t ReadRecordCount16(const std::uint8_t* header) { return ReadU16Le(header); }

std::uint32_t RecordHeaderSize(const std::uint8_t* header) {
  const std::uint32_t h = ReadRecordCount16(header);
  // With h = 3 the size is 2 count bytes + 4 for the default pair + 12 for the pairs = 18. With h
  // = 0 the default pair is absent too.
  return h != 0 ? 4 * h + 6 : 2;
}

// ---- MapNameRecord

int MapNameRecord::InitFromElement(const std::uint8_t* part, std::uint32_t partSize, std::uint32_t element) {
  // Cleared before the checks, so a failed call leaves an empty view whose lists read as absent,
  // even if an earlier call had succeeded.
  record_ = nullptr;
  if (part == nullptr || partSize < kRecordTableAt + 2) return 0;
  const std::uint32_t tableAt = kRecordTableAt + RecordHeaderSize(part + kRecordTableAt);
  // With no pairs the table starts at 5 + 2 = 7, so element 3 has its entry at 13 and the part
  // must hold at least 15 bytes.
  const std::uint64_t entryAt = tableAt + 2ull * (element % 32768);
  if (tableAt > partSize || entryAt + 2 > partSize) return 0;
  const std::uint32_t offset = ReadU16Le(part + entryAt);
  if (offset + 2u > partSize) return 0;  // a record needs its flags and selector bytes
  part_ = part;
  end_ = part + partSize;
  record_ = part + offset;
  category_ = part[0];
  partFlags_ = part[3];
  codeByte_ = part[4];
  pairTable_ = part + kRecordTableAt;
  return 1;
}

const std::uint8_t* MapNameRecord::ListStart(std::uint8_t flag) const {
  if (record_ == nullptr) return nullptr;
  const std::uint8_t flags = record_[0];
  std::uint32_t offsetAt = 2;
  // Only present lists take up an offset slot, so a slot's position depends on the lower flag
  // bits. With flags 0x05, list A's offset is at 2, the labelled list's at 4, and the main list
  // begins at 6. Flag 0 matches no bit and runs through the whole loop.
  for (std::uint8_t bit = 0x01; bit <= kHasFieldE; bit <<= 1) {
    if (bit == flag) {
      if (!(flags & bit)) return nullptr;
      if (record_ + offsetAt + 2 > end_) return nullptr;
      const std::uint32_t offset = ReadU16Le(record_ + offsetAt);
      return record_ + offset < end_ ? record_ + offset : nullptr;
    }
    if (flags & bit) offsetAt += 2;
  }
  // flag 0: the main list follows the offsets.
  return record_ + offsetAt < end_ ? record_ + offsetAt : nullptr;
}

std::uint32_t MapNameRecord::ListCount(std::uint8_t flag) const {
  const std::uint8_t* list = ListStart(flag);
  return list != nullptr ? list[0] : 0;
}

// Names differ in length, so the walk starts at the first one each time. It does not know the
// list's count: the caller must check i beforehand. An unterminated name at or before i gives
// null, and *code is then left as it was.
const char* MapNameRecord::StepNames(const std::uint8_t* names, std::uint32_t i, bool codes,
                                     std::uint8_t* code) const {
  const std::uint8_t* p = names;
  for (std::uint32_t k = 0;; ++k) {
    const long length = TextLength(p, end_);
    if (length < 0) return nullptr;
    const std::uint8_t* next = p + length + 1;
    if (codes) {
      if (next >= end_) return nullptr;
      if (k == i && code != nullptr) *code = *next;
      ++next;
    } else if (k == i && code != nullptr) {
      *code = codeByte_;
    }
    if (k == i) return reinterpret_cast<const char*>(p);
    p = next;
  }
}

std::uint32_t MapNameRecord::GetMainNameCount() const { return ListCount(0); }

const char* MapNameRecord::GetName(std::uint32_t i, std::uint8_t* code) const {
  const std::uint8_t* list = ListStart(0);
  if (list == nullptr || i >= list[0]) return nullptr;
  return StepNames(list + 1, i, HasOwnCodes(), code);
}

const char* MapNameRecord::GetPrimaryName(std::uint8_t* code) const {
  return GetMainNameCount() != 0 ? GetName(0, code) : nullptr;
}

std::uint32_t MapNameRecord::GetPart0Count() const { return ListCount(kHasListA); }
std::uint32_t MapNameRecord::GetTypedNameCount() const { return ListCount(kHasTyped); }
std::uint32_t MapNameRecord::GetPart2Count() const { return ListCount(kHasLabelled); }

std::uint8_t MapNameRecord::GetNameKind(std::uint32_t i) const {
  const std::uint8_t* list = ListStart(kHasTyped);
  if (list == nullptr || i >= list[0] || list + 1 + i >= end_) return 0;
  return list[1 + i] & 0x1F;
}

std::uint8_t MapNameRecord::GetNameSubKind(std::uint32_t i) const {
  const std::uint8_t* list = ListStart(kHasTyped);
  if (list == nullptr || i >= list[0] || list + 1 + i >= end_) return 255;
  const std::uint8_t b = list[1 + i];
  // Bit 5 says whether bits 6-7 hold a sub-kind: 0xA2 is kind 2 with sub-kind 2, while 0x82 is
  // kind 2 and gives 255.
  return (b & 0x20) ? static_cast<std::uint8_t>(b >> 6) : 255;
}

const char* MapNameRecord::GetTypedName(std::uint32_t i, std::uint8_t* kind) const {
  const std::uint8_t* list = ListStart(kHasTyped);
  if (list == nullptr || i >= list[0] || list + 1 + list[0] > end_) return nullptr;
  const std::uint8_t k = list[1 + i] & 0x1F;
  if (kind != nullptr) *kind = k;
  const std::uint8_t* row = CategoryNamePriorities(category_);
  if (k == 0 && row != nullptr && row[0] == 0) return nullptr;
  return StepNames(list + 1 + list[0], i, false, nullptr);
}

const std::uint8_t* MapNameRecord::Part2Address() const { return ListStart(kHasListD); }

int MapNameRecord::GetCodePair(std::uint16_t* high, std::uint16_t* low) const {
  if (record_ == nullptr || record_[1] == 255) return 0;
  const std::uint32_t index = record_[1];  // 0 the default pair, n the n-th pair
  const std::uint32_t pairs = ReadRecordCount16(pairTable_);
  if (pairs == 0 || index > pairs) return 0;  // without pairs the table holds no default pair either
  // Index 0 lands on the default pair at offset 2, index 2 on offset 10. A value of 0x00120034
  // splits into high 0x12 and low 0x34.
  const std::uint8_t* pair = pairTable_ + 2 + 4 * index;
  if (pair + 4 > end_) return 0;
  const std::uint32_t value = ReadU32Le(pair);
  if (high != nullptr) *high = static_cast<std::uint16_t>(value >> 16);
  if (low != nullptr) *low = static_cast<std::uint16_t>(value);
  return 1;
}

const char* MapNameRecord::GetPreferredName(std::uint8_t* kind, std::uint8_t* subKind) const {
  if (kind != nullptr) *kind = 255;
  if (subKind != nullptr) *subKind = 255;
  const std::uint8_t* row = CategoryNamePriorities(category_);
  if (row == nullptr) return nullptr;
  const char* best = nullptr;
  std::uint8_t bestPriority = 255;
  const std::uint32_t count = GetTypedNameCount();
  // Priority 1 cannot be beaten, so the search ends there. In category 7, kinds 1, 3, 2 have
  // priorities 4, 2, 1, so each replaces the one before; equal priorities keep the earlier name.
  for (std::uint32_t i = 0; i < count && bestPriority != 1; ++i) {
    const std::uint8_t k = GetNameKind(i);
    if (k == 0 || k > 6 || row[k - 1] == 0) continue;
    if (row[k - 1] < bestPriority) {
      const char* name = StepNames(ListStart(kHasTyped) + 1 + GetTypedNameCount(), i, false, nullptr);
      // Later names lie behind the same unterminated text and would fail as well, so the best one
      // found so far stands.
      if (name == nullptr) break;
      best = name;
      bestPriority = row[k - 1];
      if (kind != nullptr) *kind = k;
      if (subKind != nullptr) *subKind = GetNameSubKind(i);
    }
  }
  return best;
}

const char* MapNameRecord::GetLowestKindName() const {
  const std::uint32_t count = GetTypedNameCount();
  // The value count stands for no name chosen yet. Ties keep the first name, and the category
  // plays no part.
  std::uint32_t bestIndex = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bestIndex == count || GetNameKind(i) < GetNameKind(bestIndex)) bestIndex = i;
  }
  if (bestIndex == count) return nullptr;
  return StepNames(ListStart(kHasTyped) + 1 + count, bestIndex, false, nullptr);
}

int MapNameRecord::BuildDisplayName(char* buffer, std::uint32_t length, std::uint8_t* kind,
                                    std::uint8_t* code) const {
  if (kind != nullptr) *kind = 0;
  if (length == 0 || buffer == nullptr) return 0;
  buffer[0] = 0;
  buffer[length - 1] = 0;
  // One byte stays reserved for the terminator, so long text is cut and the result is still 1.
  // With length 8, a preferred name A7 and a primary name Main St give A7\Main.
  std::uint32_t room = length - 1;
  std::uint8_t primaryCode = 0;
  const char* p = GetPrimaryName(&primaryCode);
  std::uint8_t preferredKind = 255, subKind = 255;
  const char* r = GetPreferredName(&preferredKind, &subKind);
  if (code != nullptr) *code = primaryCode;
  std::uint32_t at = 0;
  auto append = [&](const char* text) {
    while (*text != 0 && room > 0) {
      buffer[at++] = *text++;
      --room;
    }
    buffer[at] = 0;
  };
  if (p != nullptr && r != nullptr && *p != 0 && *r != 0) {
    if (kind != nullptr) *kind = preferredKind;
    append(r);
    if (room == 0) return 1;
    append("\\");
    if (room == 0) return 1;
    append(p);
    return 1;
  }
  const char* text = nullptr;
  if (p != nullptr && *p != 0) {
    text = p;
  } else if (r != nullptr && *r != 0) {
    text = r;
    if (kind != nullptr) *kind = preferredKind;
  } else if (GetTypedNameCount() != 0) {
    text = StepNames(ListStart(kHasTyped) + 1 + GetTypedNameCount(), 0, false, nullptr);
  }
  if (text == nullptr) return 0;
  append(text);
  return 1;
}

// Returns a pointer into name, which must not be null; name + nameLength is the empty text at its
// terminator. Category 49 turns A7 into 7, category 43 shows text just for kind 4, and category
// 100 turns 1-23 into 23.
const char* MapNameRecord::ShownNumber(std::uint8_t category, std::uint8_t kind, const char* name) {
  const std::size_t nameLength = std::strlen(name);
  switch (category) {
    case 49:
      return nameLength > 0 ? name + 1 : name;
    case 43:
      return kind == 4 && nameLength > 0 ? name + 1 : name + nameLength;
    case 100:
    case 200: {
      const char* hyphen = std::strchr(name, '-');
      return hyphen != nullptr ? hyphen + 1 : name + nameLength;
    }
    default:
      return name;
  }
}

int MapNameRecord::GetPreferredNameText(std::uint8_t* kind, char* buffer, std::uint32_t length) const {
  if (buffer == nullptr || length == 0) return 0;
  buffer[0] = 0;
  std::uint8_t k = 255, subKind = 255;
  const char* name = GetPreferredName(&k, &subKind);
  if (kind != nullptr) *kind = k;
  if (name == nullptr) return 1;
  // The full name is measured, before ShownNumber shortens it: A7 needs a length of 3 even where
  // only 7 is copied.
  if (std::strlen(name) >= length) return 0;
  const char* from = ShownNumber(category_, k, name);
  std::size_t copied = std::strlen(from);
  std::memcpy(buffer, from, copied + 1);
  // A sub-kind drops the last two characters of the shown text, so 12ab becomes 12. Text under
  // three characters stays whole, since the cut would leave nothing.
  if (subKind != 255 && copied >= 3) buffer[copied - 2] = 0;
  return 1;
}

// ---- MapLabelRecord

const char* MapLabelRecord::GetName(std::uint32_t i, std::uint8_t* code) const {
  // This method hides the base GetName and is not virtual: a call through a MapNameRecord pointer
  // reads the main list instead of list A.
  const std::uint8_t* list = ListStart(kHasListA);
  if (list == nullptr || i >= list[0]) return nullptr;
  return StepNames(list + 1, i, HasOwnCodes(), code);
}

const char* MapLabelRecord::GetNameAndKind(std::uint32_t i, std::uint8_t* codeByte, std::uint8_t* nameCode) const {
  const std::uint8_t* list = ListStart(kHasLabelled);
  if (list == nullptr || i >= list[0] || list + 1 + list[0] > end_) return nullptr;
  if (codeByte != nullptr) *codeByte = list[1 + i];
  return StepNames(list + 1 + list[0], i, HasOwnCodes(), nameCode);
}

// ---- Run lists

namespace {

std::uint32_t RunItemSize(const std::uint8_t* item) {
  const std::uint32_t body = (item[0] & 0x01) ? 3 : 6;
  return (item[0] >> 4) == 14 ? body + 1 : body;
}

bool RunItemFits(const std::uint8_t* item, const std::uint8_t* end) {
  return item != nullptr && item < end && static_cast<std::uint32_t>(end - item) >= RunItemSize(item);
}

}  // namespace

// The item must already fit, since step 14 reads byte 3 or 6. First byte 0x51 gives 5; 0xE1 takes
// byte 3. The end item's 257 exceeds kRunTableSize, so adding it to a position stops
// BuildRunTable.
std::uint32_t RunItemCount(const std::uint8_t* item) {
  const std::uint32_t step = item[0] >> 4;
  if (step == 15) return 257;
  if (step == 14) return item[(item[0] & 0x01) ? 3 : 6];
  return step;
}

const std::uint8_t* NextRunItem(const std::uint8_t* item, const std::uint8_t* end) {
  if (!RunItemFits(item, end) || (item[0] >> 4) == 15) return nullptr;
  const std::uint8_t* next = item + RunItemSize(item);
  return RunItemFits(next, end) ? next : nullptr;
}

void BuildRunTable(const std::uint8_t* part, std::uint32_t partSize, RunTable& table) {
  table.fill(nullptr);
  if (part == nullptr || partSize < 3) return;
  const std::uint8_t* end = part + partSize;
  const std::uint8_t* item = part + ReadU16Le(part + 1);
  if (!RunItemFits(item, end)) return;
  // Steps add up to table positions: items with steps 2, 3, 0, 4 fill entries 2, 5 and 9.
  std::uint32_t pos = RunItemCount(item);
  if (pos >= kRunTableSize) return;  // the list is only its end item
  table[pos] = item;
  for (;;) {
    // An item with step 0 has the same position as the item before it and would overwrite that
    // entry, so it is passed over.
    do {
      item = NextRunItem(item, end);
    } while (item != nullptr && RunItemCount(item) == 0);
    if (item == nullptr) return;
    pos += RunItemCount(item);
    if (pos >= kRunTableSize) return;
    table[pos] = item;
  }
}
