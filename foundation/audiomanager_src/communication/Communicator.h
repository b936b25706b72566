// One program's channel in the audio manager's area: puts messages into other channels' rings
// and receives the messages of its own ring, with a named manual-reset event per channel.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/audiomanager_src/audiomanagement/AmMessage.h"

class SharedMemory;
class UtEvent;
class UtLogChannel;

class Communicator {
 public:
  Communicator();
  ~Communicator();
  Communicator(const Communicator&) = delete;
  Communicator& operator=(const Communicator&) = delete;

  // Joins the channel `channelName`; without a record of that name the communicator stays
  // without channel and every later operation fails quietly. False in that case.
  bool Construct(const char16_t* channelName, SharedMemory* area);
  // Closes the events.
  void Close();

  // Puts the message into the ring of its destination channel and signals that channel's event;
  // false when the ring is full or the destination is unknown.
  bool Put(AmMessage message);
  // Takes the oldest message of the own ring, waiting up to `ms` (-1: without limit) for one;
  // false when nothing (other than None) was received.
  bool ReceiveWait(AmMessage* message, std::int32_t ms);
  bool Receive(AmMessage* message) { return ReceiveWait(message, -1); }

  bool HasChannel() const { return ownRecord_ >= 0; }
  // Index of the own channel record, -1 without channel.
  int OwnRecord() const { return ownRecord_; }
  SharedMemory* Area() const { return area_; }

  // The channel "COMMUNICATOR" that logs the message traffic (flag 0x200000, off by default).
  static UtLogChannel& LogChannel();

 private:
  int ownRecord_ = -1;
  std::unique_ptr<UtEvent> ownEvent_;
  SharedMemory* area_ = nullptr;
  std::unique_ptr<UtEvent> destinationEvents_[am_area::kMaxChannels];
};
