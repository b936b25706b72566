// What a snapshot rule posts into the guidance snapshot's notice slot for the voice output and the
// screens: the manoeuvre or special kind, the phrase (sub-code), the notice type and the texts and
// values that go with it. A rule owns its notices and reuses them for every posting; the snapshot
// only points at the current one.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuidanceNotice {
 public:
  static constexpr int kTextSize = 49;  // signpost text, terminator included

  GuidanceNotice() = default;
  virtual ~GuidanceNotice() = default;
  GuidanceNotice(const GuidanceNotice&) = delete;
  GuidanceNotice& operator=(const GuidanceNotice&) = delete;

  virtual std::uint8_t GetKind() const { return kind; }
  virtual GuidanceNotice* GetLinkedNotice() const { return linked; }
  virtual std::int32_t GetZero() const { return 0; }
  // The low byte of subCode, sign-extended.
  virtual std::int32_t GetSubCode() const { return static_cast<std::int8_t>(subCode & 0xFF); }
  // Kind, sub-code and type of the other notice (through its own getters) equal this one's.
  virtual bool Equals(const GuidanceNotice& other) const;
  virtual std::int16_t GetType() const { return type; }
  virtual void SetLinkedNotice(GuidanceNotice* notice) { linked = notice; }
  // Returns sidePresent and writes side and side2.
  virtual std::uint8_t GetSideInfo(std::uint8_t* outSide, std::uint8_t* outSide2) const;
  virtual const char* GetText() const { return text; }
  virtual std::int32_t GetDistanceKm() const { return distanceKm; }
  virtual const char* GetExtraText() const { return extraText.get(); }
  virtual const char* GetRoadName() const { return roadName.get(); }
  virtual std::int32_t GetExtraValue() const { return extraValue; }
  virtual std::int32_t GetRoadNameValue() const { return roadNameValue; }
  virtual std::int32_t GetReserved() const { return reservedValue; }

  void SetKind(std::uint8_t value) { kind = value; }
  void SetSubCode(std::int32_t value) { subCode = value; }
  void SetType(std::int16_t value) { type = value; }
  void SetSideInfo(std::uint8_t present, std::uint8_t sideValue, std::uint8_t sideValue2);
  // Copies at most 48 characters; null or an empty text empties it.
  void SetText(const char* value);
  // Replace the owned copies (null removes them).
  void SetExtraText(const char* value);
  void SetRoadName(const char* value);
  void SetExtraValue(std::int32_t value) { extraValue = value; }
  void SetRoadNameValue(std::int32_t value) { roadNameValue = value; }

  std::uint8_t kind = 0;      // manoeuvre code, or 26/27 leg finished, 32 follow the road, 33 none
  std::int32_t subCode = 0;   // the phrase; read back as a signed byte
  std::int16_t type = 0;      // 0 follow the road, 1-5 family, 6 approach, 7 waypoint, 8-12 route, 13-15 traffic, 17 speed
  GuidanceNotice* linked = nullptr;  // follow-up notice spoken right after this one; not owned
  std::uint8_t sidePresent = 0;
  std::uint8_t side = 0;
  std::uint8_t side2 = 1;
  char text[kTextSize] = {};  // signpost direction text
  std::int32_t distanceKm = 0;
  std::unique_ptr<char[]> extraText;
  std::unique_ptr<char[]> roadName;
  std::int32_t extraValue = 0;
  std::int32_t roadNameValue = 0;
  std::int32_t reservedValue = 0;
};

std::ostream& operator<<(std::ostream& os, const GuidanceNotice& notice);
