// The names and signs of a route segment: its class and name type, its own name, the text entries
// (road numbers, direction texts) and the sign and name lists that the guidance copies.
//
// typeByte: the low nibble is the segment's road class (0 to 7; 7 also means none), the high
// nibble its name type (0 and 12 mark segments whose name does not start a new road). The route
// builder writes the class into the low nibble, and every reader takes it from there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routing/GuidanceTextItem.h"
#include "routing/SegmentText.h"

class SegmentNameData {
 public:
  static constexpr std::uint8_t kClearedType = 119;  // class 7, name type 7
  static constexpr int kComposedSize = 81;           // 80 characters and a terminating 0

  SegmentNameData() = default;
  SegmentNameData(const SegmentNameData&) = delete;
  SegmentNameData& operator=(const SegmentNameData&) = delete;

  // Clears the record, then adds one sign item holding signText and sets the class and name-type
  // nibbles, the value byte and the value.
  void Set(const char* signText, int roadClass, int nameType, std::uint8_t valueByte, std::int32_t value);
  // A null or empty text removes the own name.
  void SetOwnName(const char* text);
  void SetClass(int roadClass);
  void SetNameType(int nameType);
  // Type byte 119, value byte and value 0, no preferences, no own name, composed text, entries,
  // signs or names.
  void Clear();

  // Copies the text of the first usable entry of the preferred type (at most capacity bytes, with
  // its terminating 0 only when it fits) and gives its value; false when there is none.
  bool FindText(char* buffer, int capacity, std::int32_t* value) const;
  // The texts of all usable entries of the preferred type, separated by "/", in an 81-byte buffer
  // made on first use and kept until Clear; null when there are no entries.
  const char* GetComposedText();
  // The text of the first sign item; null when none.
  const char* GetFirstSign() const;
  // The text of the first name item and its value as a byte; null when none.
  const char* GetFirstName(std::uint8_t* valueOut) const;
  std::uint8_t GetValueByte() const { return valueByte; }

  int GetClass() const { return typeByte & 0x0F; }
  int GetNameType() const { return typeByte >> 4; }
  bool HasOwnName() const { return hasOwnName != 0; }
  const char* GetOwnName() const { return hasOwnName != 0 ? ownName.c_str() : nullptr; }

  // Builder side: appends entries and items.
  SegmentText* AddEntry(const char* text, std::uint8_t type, std::int32_t value);
  void AddSign(const char* text, std::int32_t value);
  void AddName(const char* text, std::int32_t value, const char* secondText, std::uint8_t flag);

  const std::vector<std::unique_ptr<SegmentText>>& GetEntries() const { return entries; }
  const std::vector<GuidanceTextItem>& GetSigns() const { return signs; }
  const std::vector<GuidanceNameItem>& GetNames() const { return names; }

  std::uint8_t typeByte = kClearedType;
  std::uint8_t valueByte = 0;  // when 2 or more, a class 3+ segment is reported as class 2
  std::int32_t value = 0;
  std::string ownName;
  std::int32_t hasOwnName = 0;
  // Which entry type is preferred: 2 over 0 over 1; with none of those set every entry counts,
  // or only type 3 when preferText3 is set.
  std::uint8_t preferText0 = 0;
  std::uint8_t preferText1 = 0;
  std::uint8_t preferText2 = 0;
  std::uint8_t preferText3 = 0;
  std::vector<std::unique_ptr<SegmentText>> entries;
  std::vector<GuidanceTextItem> signs;
  std::vector<GuidanceNameItem> names;

 private:
  // True when the entry is of the preferred type and usable.
  bool IsPreferred(const SegmentText& entry) const;

  std::unique_ptr<char[]> composedText;
};
