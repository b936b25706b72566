// Name parts of detailed map blocks and the views over their name records.
//
// Name part: byte 0 category code of the block's names; 1-2 u16 offset of the run list; byte 3
// flags (bit 0 every name of the main list, list A and the labelled list carries its own code byte;
// bits 1-2 for the view); byte 4 the shared code byte; from 5 the pair table (u16 h, then, when h >
// 0, a u32 default pair and h u32 pairs); then one u16 per element: the offset of its name record.
//
// Name record: byte 0 flags (bit 0 list A, bit 1 typed list, bit 2 labelled list, bit 3 list D,
// bit 4 field E present); byte 1 code pair selector (255 none, 0 default, n the n-th pair); the
// u16 offsets of the present lists and field E, in that order; then the main list. A list is a
// count byte and its names (NUL-terminated); the typed list puts its kind bytes and the labelled
// list its code bytes between the count and the names.
//
// Every view is bounded by the end of its name part: a name without terminator inside the part,
// a list offset outside it or an index beyond a count makes the item absent (null, 0).
#pragma once

#include <array>
#include <cstdint>

// Six priorities (typed-name kinds 1-6; 1 best, 0 never shown) for a category code; null when the
// category has no row.
const std::uint8_t* CategoryNamePriorities(std::uint32_t categoryCode);

// 4h + 6 when the u16 h is not 0, else 2.
std::uint32_t RecordHeaderSize(const std::uint8_t* header);
std::uint16_t ReadRecordCount16(const std::uint8_t* header);

class MapNameRecord {
 public:
  static constexpr std::uint8_t kHasListA = 0x01;
  static constexpr std::uint8_t kHasTyped = 0x02;
  static constexpr std::uint8_t kHasLabelled = 0x04;
  static constexpr std::uint8_t kHasListD = 0x08;
  static constexpr std::uint8_t kHasFieldE = 0x10;
  static constexpr std::uint32_t kRecordTableAt = 5;  // the pair table; the record table follows it

  MapNameRecord() = default;
  virtual ~MapNameRecord() = default;

  // Fills the view for the element's record (its index taken modulo 32768); 1 on success, 0 when
  // the part is too short or the record lies outside it.
  int InitFromElement(const std::uint8_t* part, std::uint32_t partSize, std::uint32_t element);

  const std::uint8_t* RecordAddress() const { return record_; }
  std::uint8_t GetCategory() const { return category_; }
  bool HasOwnCodes() const { return (partFlags_ & 0x01) != 0; }
  std::uint8_t GetPartFlags() const { return partFlags_ & 0x07; }

  std::uint32_t GetMainNameCount() const;
  // The i-th main name; code = its own code byte or the shared one.
  const char* GetName(std::uint32_t i, std::uint8_t* code) const;
  const char* GetPrimaryName(std::uint8_t* code) const;
  std::uint32_t GetPart0Count() const;
  std::uint32_t GetTypedNameCount() const;
  // The i-th typed name and its kind; null for kind 0 when the category's row forbids kind 1.
  const char* GetTypedName(std::uint32_t i, std::uint8_t* kind) const;
  std::uint8_t GetNameKind(std::uint32_t i) const;
  std::uint8_t GetNameSubKind(std::uint32_t i) const;  // 255 without sub-kind
  std::uint32_t GetPart2Count() const;
  // Address of list D; null when absent.
  const std::uint8_t* Part2Address() const;
  bool HasPart3Field() const { return record_ != nullptr && (record_[0] & kHasListD) != 0; }
  // 0 when the selector is 255 (or the pair is outside the table), else 1 with the pair's high
  // half and low half.
  int GetCodePair(std::uint16_t* high, std::uint16_t* low) const;

  // The typed name of the best priority for the category (kind and sub-kind 255 when none).
  const char* GetPreferredName(std::uint8_t* kind, std::uint8_t* subKind) const;
  const char* GetLowestKindName() const;
  // "preferred\primary", or whichever exists; 0 when there is nothing or no buffer.
  int BuildDisplayName(char* buffer, std::uint32_t length, std::uint8_t* kind, std::uint8_t* code) const;
  // The preferred name as the category shows it; 0 when it does not fit the buffer.
  int GetPreferredNameText(std::uint8_t* kind, char* buffer, std::uint32_t length) const;
  // The part of a road number of that kind that the category shows (German numbers without their
  // letter, some countries' numbers after the hyphen).
  static const char* ShownNumber(std::uint8_t category, std::uint8_t kind, const char* name);

 protected:
  // Start of a list by its flag bit (0 = main list); null when absent or outside the part.
  const std::uint8_t* ListStart(std::uint8_t flag) const;
  // The i-th name of a list whose names start at names; with codes each name is followed by a
  // code byte, returned in *code.
  const char* StepNames(const std::uint8_t* names, std::uint32_t i, bool codes, std::uint8_t* code) const;
  std::uint32_t ListCount(std::uint8_t flag) const;

  const std::uint8_t* part_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  const std::uint8_t* record_ = nullptr;
  std::uint8_t category_ = 0;
  std::uint8_t partFlags_ = 0;
  std::uint8_t codeByte_ = 0;
  const std::uint8_t* pairTable_ = nullptr;
};

// The same view on list A and the labelled list.
class MapLabelRecord : public MapNameRecord {
 public:
  // The i-th name of list A.
  const char* GetName(std::uint32_t i, std::uint8_t* code) const;
  // The i-th labelled name, its code byte from the list and its name code.
  const char* GetNameAndKind(std::uint32_t i, std::uint8_t* codeByte, std::uint8_t* nameCode) const;
};

// Run lists of name parts: items of 3 (short, bit 0) or 6 bytes; bits 4-7 of byte 0 the step
// (0-13; 14: the step is the byte after the body; 15: end of list).
constexpr std::uint32_t kRunTableSize = 256;
using RunTable = std::array<const std::uint8_t*, kRunTableSize>;
std::uint32_t RunItemCount(const std::uint8_t* item);
// The next item; null for the end item or when the next item does not fit before end.
const std::uint8_t* NextRunItem(const std::uint8_t* item, const std::uint8_t* end);
// Fills the table from the name part's run list; entries stay null where no item falls.
void BuildRunTable(const std::uint8_t* part, std::uint32_t partSize, RunTable& table);
