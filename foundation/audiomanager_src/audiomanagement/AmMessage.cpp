/*
 * Names the message types and gives access to the communication area by byte offsets, so neither
 * alignment nor the machine's byte order matters. The record and slot functions compute an address
 * from the index without checking it: callers keep record indexes below ChannelCount and slots
 * within 0 to 15. Nothing here locks; Communicator holds the area's lock around its calls.
 */
#include "foundation/audiomanager_src/audiomanagement/AmMessage.h"

#include <ostream>

const char16_t* AmMessageTypeName(std::int32_t type) {
  static const char16_t* const kNames[] = {u"KeepAlive",  u"AliveOk",           u"RequestAudioFocus",
                                           u"ReleaseAudioFocus", nullptr,        u"VolumeChangedDone",
                                           u"AudioFocusTimeout", u"Register",    u"DeRegister",
                                           u"VolumeChanged",     u"Error",       u"None"};
  // The range test must come first, as it guards the table access; type 4 is inside the range but
  // has no name.
  if (type < 0 || type >= static_cast<std::int32_t>(sizeof kNames / sizeof kNames[0]) || !kNames[type]) {
    return u"not found";
  }
  return kNames[type];
}

std::ostream& operator<<(std::ostream& os, const AmMessage& message) {
  os << '{';
  // Narrowing each character is lossless because the names in the table are plain ASCII.
  for (const char16_t* p = AmMessageTypeName(message.mType); *p; ++p) os << static_cast<char>(*p);
  return os << '(' << message.mType << ") " << message.mSrcChannel << "->" << message.mDstChannel << '}';
}

namespace am_area {

std::int32_t ReadI32(const unsigned char* at) {
  // Widened to unsigned before shifting, since a high byte of 0x80 or more shifted by 24 would not
  // fit in an int. Four 0xFF bytes give -1, the number of a free record.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                                   (static_cast<std::uint32_t>(at[2]) << 16) |
                                   (static_cast<std::uint32_t>(at[3]) << 24));
}

void WriteI32(unsigned char* at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  at[0] = static_cast<unsigned char>(u);
  at[1] = static_cast<unsigned char>(u >> 8);
  at[2] = static_cast<unsigned char>(u >> 16);
  at[3] = static_cast<unsigned char>(u >> 24);
}

int ChannelCount(const unsigned char* area) {
  const std::int32_t count = ReadI32(area);
  return count < 0 ? 0 : (count > kMaxChannels ? kMaxChannels : count);
}

unsigned char* Record(unsigned char* area, int index) {
  // The 4 bytes skipped are the channel count; record 2 starts at 4 + 2 * 724 = 1452.
  return area + 4 + kRecordBytes * static_cast<std::size_t>(index);
}

std::int32_t Field(const unsigned char* area, int index, std::size_t offset) {
  return ReadI32(area + 4 + kRecordBytes * static_cast<std::size_t>(index) + offset);
}

void SetField(unsigned char* area, int index, std::size_t offset, std::int32_t value) {
  WriteI32(Record(area, index) + offset, value);
}

bool NameEquals(const unsigned char* area, int index, const char16_t* name) {
  const unsigned char* at = area + 4 + kRecordBytes * static_cast<std::size_t>(index);
  bool ended = false;
  for (int i = 0; i < kNameChars; ++i) {
    const char16_t given = ended ? u'\0' : name[i];
    if (given == 0) ended = true;
    const char16_t stored = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
    if (given != stored) return false;
    if (given == 0) return true;
  }
  // All 256 characters agreed without a terminator, so a longer given name matches on its first
  // 256.
  return true;
}

void CopyName(const unsigned char* area, int index, char16_t (&name)[kNameChars + 1]) {
  const unsigned char* at = area + 4 + kRecordBytes * static_cast<std::size_t>(index);
  int i = 0;
  for (; i < kNameChars; ++i) {
    name[i] = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
    if (name[i] == 0) break;
  }
  // A stored name may fill all 256 characters with no terminator; the array's extra element then
  // takes it, at index 256.
  name[i < kNameChars ? i : kNameChars] = 0;
}

AmMessage ReadSlot(const unsigned char* area, int index, int slot) {
  // Slot 3 starts at 520 + 3 * 12 = 556 within the record; slot 15 ends at 712, where the read
  // index begins.
  const unsigned char* at = area + 4 + kRecordBytes * static_cast<std::size_t>(index) + kMessages +
                            kMessageBytes * static_cast<std::size_t>(slot);
  return AmMessage{ReadI32(at), ReadI32(at + 4), ReadI32(at + 8)};
}

void WriteSlot(unsigned char* area, int index, int slot, const AmMessage& message) {
  // Must keep the field order of ReadSlot: type, destination, source.
  unsigned char* at = Record(area, index) + kMessages + kMessageBytes * static_cast<std::size_t>(slot);
  WriteI32(at, message.mType);
  WriteI32(at + 4, message.mDstChannel);
  WriteI32(at + 8, message.mSrcChannel);
}

}  // namespace am_area
