// The audio manager's communication area as the server lays it out: a channel count and 16
// channel records, each with a name, a number, a value and a ring of 16 messages. Every field is
// read and written byte by byte in little-endian order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ce::audiomanager {

constexpr const char16_t* kAreaName = u"AM_CommunicationArea";
constexpr const char16_t* kMutexName = u"SharedMemory_mtx";
constexpr std::size_t kAreaSize = 0x4000;
constexpr int kMaxChannels = 16;
constexpr int kRingSlots = 16;
constexpr std::size_t kNameChars = 256;
constexpr std::size_t kChannelRecordBytes = 724;
constexpr std::size_t kMessageBytes = 12;

// Record field offsets.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNumberOffset = 512;
constexpr std::size_t kValueOffset = 516;
constexpr std::size_t kMessagesOffset = 520;
constexpr std::size_t kReadIndexOffset = 712;
constexpr std::size_t kWriteIndexOffset = 716;
constexpr std::size_t kCountOffset = 720;

enum MessageType : std::int32_t {
  kKeepAlive = 0,
  kAliveOk = 1,
  kRequestAudioFocus = 2,
  kReleaseAudioFocus = 3,
  kVolumeChangedDone = 5,
  kAudioFocusTimeout = 6,
  kRegister = 7,
  kDeRegister = 8,
  kVolumeChanged = 9,
  kError = 10,
  kNone = 11,
};

const char* MessageTypeName(std::int32_t type);

struct Message {
  std::int32_t type = kNone;
  std::int32_t dst = -1;
  std::int32_t src = -1;
};

std::int32_t ReadI32(const unsigned char* at);
void WriteI32(unsigned char* at, std::int32_t value);

// A view of the area; all calls expect the area mutex to be held.
class AreaView {
 public:
  explicit AreaView(unsigned char* base) : base_(base) {}

  std::int32_t ChannelCount() const { return ReadI32(base_); }
  void SetChannelCount(std::int32_t n) { WriteI32(base_, n); }

  unsigned char* Record(int i) const { return base_ + 4 + kChannelRecordBytes * static_cast<std::size_t>(i); }
  std::u16string Name(int i) const;
  void SetName(int i, std::u16string_view name);
  std::int32_t Field(int i, std::size_t offset) const { return ReadI32(Record(i) + offset); }
  void SetField(int i, std::size_t offset, std::int32_t value) { WriteI32(Record(i) + offset, value); }

  // Writes record i as a channel with an empty ring (number -1 for a free record).
  void ResetRecord(int i, std::u16string_view name, std::int32_t number);

  // Ring operations: false when the ring is full or empty.
  bool Push(int i, const Message& message);
  bool Pop(int i, Message* message);

 private:
  unsigned char* base_;
};

}  // namespace ce::audiomanager
