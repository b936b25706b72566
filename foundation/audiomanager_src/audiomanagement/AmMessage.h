// Messages between the audio manager and its clients, and the layout of the communication area
// that carries them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

enum AmMessageType : std::int32_t {
  kAmKeepAlive = 0,
  kAmAliveOk = 1,
  kAmRequestAudioFocus = 2,
  kAmReleaseAudioFocus = 3,
  kAmVolumeChangedDone = 5,
  kAmAudioFocusTimeout = 6,
  kAmRegister = 7,
  kAmDeRegister = 8,
  kAmVolumeChanged = 9,
  kAmError = 10,
  kAmNone = 11,
};

// The type's name ("KeepAlive" ... "None"), or "not found".
const char16_t* AmMessageTypeName(std::int32_t type);

struct AmMessage {
  std::int32_t mType = kAmNone;
  std::int32_t mDstChannel = -1;
  std::int32_t mSrcChannel = -1;  // filled in by the sender

  friend bool operator==(const AmMessage&, const AmMessage&) = default;
};

std::ostream& operator<<(std::ostream& os, const AmMessage& message);

// The communication area: a channel count, then 16 channel records of 724 bytes, each with a name
// (256 UTF-16 characters), a number (-1: free), a value, a ring of 16 messages of 12 bytes, and
// the ring's read index, write index and count. Little-endian, read field by field.
namespace am_area {

constexpr const char16_t* kName = u"AM_CommunicationArea";
constexpr std::uint32_t kSize = 0x4000;
constexpr int kMaxChannels = 16;
constexpr int kRingSlots = 16;
constexpr int kNameChars = 256;
constexpr std::size_t kRecordBytes = 724;
constexpr std::size_t kMessageBytes = 12;
constexpr std::size_t kNumber = 512;
constexpr std::size_t kValue = 516;
constexpr std::size_t kMessages = 520;
constexpr std::size_t kReadIndex = 712;
constexpr std::size_t kWriteIndex = 716;
constexpr std::size_t kCount = 720;

std::int32_t ReadI32(const unsigned char* at);
void WriteI32(unsigned char* at, std::int32_t value);

// The channel count, clamped to 0 ... 16: the area belongs to another process and its count is
// not trusted to index the records.
int ChannelCount(const unsigned char* area);
unsigned char* Record(unsigned char* area, int index);
std::int32_t Field(const unsigned char* area, int index, std::size_t offset);
void SetField(unsigned char* area, int index, std::size_t offset, std::int32_t value);
// True when record `index` carries `name` (compared over 256 characters).
bool NameEquals(const unsigned char* area, int index, const char16_t* name);
// The record's name (up to its terminator).
void CopyName(const unsigned char* area, int index, char16_t (&name)[kNameChars + 1]);

AmMessage ReadSlot(const unsigned char* area, int index, int slot);
void WriteSlot(unsigned char* area, int index, int slot, const AmMessage& message);

}  // namespace am_area
