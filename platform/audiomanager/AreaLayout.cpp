/*
 * Reads and writes the records of a byte area, each with a name, a number, a value and a ring of
 * messages. Push and Pop keep the ring's indexes and count in the record itself, and ResetRecord
 * empties it. Integers and characters are handled byte by byte, lowest first, so the layout
 * depends on neither the host's byte order nor its alignment.
 */
#include "AreaLayout.h"

namespace ce::audiomanager {

const char* MessageTypeName(std::int32_t type) {
  static const char* const kNames[] = {"KeepAlive",   "AliveOk",           "RequestAudioFocus", "ReleaseAudioFocus",
                                       nullptr,       "VolumeChangedDone", "AudioFocusTimeout", "Register",
                                       "DeRegister",  "VolumeChanged",     "Error",             "None"};
  // The gap at index 4 gets the same answer as a number out of range, such as -1 or 12.
  if (type < 0 || type >= static_cast<std::int32_t>(sizeof kNames / sizeof kNames[0]) || !kNames[type]) {
    return "not found";
  }
  return kNames[type];
}

std::int32_t ReadI32(const unsigned char* at) {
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

std::u16string AreaView::Name(int i) const {
  std::u16string name;
  const unsigned char* at = Record(i) + kNameOffset;
  // Stops at the field's end even if no terminator is there.
  for (std::size_t c = 0; c < kNameChars; ++c) {
    const char16_t ch = static_cast<char16_t>(at[2 * c] | (at[2 * c + 1] << 8));
    if (ch == 0) break;
    name.push_back(ch);
  }
  return name;
}

void AreaView::SetName(int i, std::u16string_view name) {
  unsigned char* at = Record(i) + kNameOffset;
  for (std::size_t c = 0; c < kNameChars; ++c) {
    // The last character always stays the terminator.
    const char16_t ch = c + 1 < kNameChars && c < name.size() ? name[c] : u'\0';
    at[2 * c] = static_cast<unsigned char>(ch & 0xFF);
    at[2 * c + 1] = static_cast<unsigned char>(ch >> 8);
  }
}

void AreaView::ResetRecord(int i, std::u16string_view name, std::int32_t number) {
  SetName(i, name);
  SetField(i, kNumberOffset, number);
  SetField(i, kValueOffset, 0);
  for (int slot = 0; slot < kRingSlots; ++slot) {
    unsigned char* at = Record(i) + kMessagesOffset + kMessageBytes * slot;
    WriteI32(at, kNone);
    WriteI32(at + 4, -1);
    WriteI32(at + 8, -1);
  }
  SetField(i, kReadIndexOffset, 0);
  SetField(i, kWriteIndexOffset, 0);
  SetField(i, kCountOffset, 0);
}

bool AreaView::Push(int i, const Message& message) {
  const std::int32_t count = Field(i, kCountOffset);
  // Refuses a full ring and also a count that makes no sense, before anything is written.
  if (count < 0 || count >= kRingSlots) return false;
  // The mask keeps even a negative or oversized stored index inside the ring; this needs
  // kRingSlots to be a power of two.
  const std::int32_t write = Field(i, kWriteIndexOffset) & (kRingSlots - 1);
  unsigned char* at = Record(i) + kMessagesOffset + kMessageBytes * write;
  WriteI32(at, message.type);
  WriteI32(at + 4, message.dst);
  WriteI32(at + 8, message.src);
  SetField(i, kWriteIndexOffset, (write + 1) % kRingSlots);
  SetField(i, kCountOffset, count + 1);
  return true;
}

bool AreaView::Pop(int i, Message* message) {
  const std::int32_t count = Field(i, kCountOffset);
  if (count <= 0 || count > kRingSlots) return false;
  const std::int32_t read = Field(i, kReadIndexOffset) & (kRingSlots - 1);
  unsigned char* at = Record(i) + kMessagesOffset + kMessageBytes * read;
  message->type = ReadI32(at);
  message->dst = ReadI32(at + 4);
  message->src = ReadI32(at + 8);
  // Returns the slot to the blank state that ResetRecord gives it.
  WriteI32(at, kNone);
  WriteI32(at + 4, -1);
  WriteI32(at + 8, -1);
  SetField(i, kReadIndexOffset, (read + 1) % kRingSlots);
  SetField(i, kCountOffset, count - 1);
  return true;
}

}  // namespace ce::audiomanager
