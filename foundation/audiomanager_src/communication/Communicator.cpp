/*
 * Sends and receives messages through rings in shared memory, one ring per channel record.
 * Construct looks up the record with the channel's name; Put appends to the destination's ring and
 * sets its event, and ReceiveWait takes one message from the own ring. The area is read and
 * written under a SharedMemoryLock, while the event only wakes the receiver: the ring's count
 * decides whether there is a message.
 */
#include "foundation/audiomanager_src/communication/Communicator.h"

#include "foundation/audiomanager_src/communication/SharedMemory.h"
#include "foundation/audiomanager_src/util/UtEvent.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"
#include "foundation/audiomanager_src/util/UtilAssert.h"

namespace {

constexpr char16_t kPutFormat[] = u"put a message (%s) to channel %d (%s) \n";
constexpr char16_t kReceivedFormat[] = u"received message (%s) for channel %d (%s) \n";

bool TrafficLogged() {
  const std::int32_t flags = Communicator::LogChannel().Flags();
  // Negative flags turn the logging off, even though their bits might include the traffic flag.
  return flags >= 0 && (flags & UtLogChannel::kFlagMessageTraffic);
}

// Reads the record's name from the area, so the caller must still hold the lock.
void LogTraffic(const char16_t* format, std::int32_t type, std::int32_t number, const unsigned char* area,
                int record) {
  char16_t name[am_area::kNameChars + 1];
  am_area::CopyName(area, record, name);
  // The three arguments passed below must match the format's three conversions.
  if (UtLogChannel::CheckFormat(format) == 3) {
    Communicator::LogChannel().Printf(format, AmMessageTypeName(type), number, name);
  } else {
    UtilCheckBreak();
  }
}

// A ring index read from the area, kept inside the ring.
int Slot(std::int32_t index) { return static_cast<int>(static_cast<std::uint32_t>(index) % am_area::kRingSlots); }

}  // namespace

Communicator::Communicator() = default;

Communicator::~Communicator() { Close(); }

UtLogChannel& Communicator::LogChannel() {
  // The lambda runs once, on the first use, so the sink is attached before anyone gets the
  // channel.
  static UtLogChannel* channel = [] {
    static UtLogChannel communicator(u"COMMUNICATOR", 0x40);
    communicator.AttachSink();
    return &communicator;
  }();
  return *channel;
}

bool Communicator::Construct(const char16_t* channelName, SharedMemory* area) {
  if (!channelName || !area || !area->View()) {
    UtilAssert("0!=channelName && 0!=commAreaPtr", __FILE__, __LINE__);
    UtilAssertBreak();
    return false;
  }
  area_ = area;
  SharedMemoryLock lock(*area_);
  unsigned char* view = area_->View();
  const int count = am_area::ChannelCount(view);
  for (int i = 0; i < count; ++i) {
    if (!am_area::NameEquals(view, i, channelName)) continue;
    UT_ASSERT(am_area::Field(view, i, am_area::kNumber) != -1);
    ownRecord_ = i;
    // Put makes its event from the name stored in the destination's record, which equals this
    // channelName.
    ownEvent_ = std::make_unique<UtEvent>(channelName);
    return true;
  }
  return false;
}

void Communicator::Close() {
  ownEvent_.reset();
  // Put creates a destination's event again when it needs one; ReceiveWait fails once the own
  // event is gone.
  for (auto& event : destinationEvents_) event.reset();
}

bool Communicator::Put(AmMessage message) {
  if (!area_ || ownRecord_ < 0) return false;
  SharedMemoryLock lock(*area_);
  unsigned char* view = area_->View();
  message.mSrcChannel = am_area::Field(view, ownRecord_, am_area::kNumber);
  const std::int32_t dst = message.mDstChannel;
  // A negative destination would index before the records and the event table.
  if (!UT_ASSERT(dst >= 0 && dst < am_area::ChannelCount(view))) return false;
  const std::int32_t waiting = am_area::Field(view, dst, am_area::kCount);
  // Accepts 0 to 15 waiting messages; at 16 the ring is full, and the send fails rather than
  // overwrite an unread one.
  if (waiting < 0 || waiting > am_area::kRingSlots - 1) return false;
  std::unique_ptr<UtEvent>& event = destinationEvents_[dst];
  if (!event || !event->IsValid()) {
    char16_t name[am_area::kNameChars + 1];
    am_area::CopyName(view, dst, name);
    event = std::make_unique<UtEvent>(name);
  }
  // Set before the message is written, so a failure leaves the ring untouched. A receiver woken
  // this early still has to wait for the lock, which is held until the message and count are in
  // place.
  if (!event->Set()) return false;
  const int write = Slot(am_area::Field(view, dst, am_area::kWriteIndex));
  am_area::WriteSlot(view, dst, write, message);
  // Wraps round: after slot 15 comes slot 0.
  am_area::SetField(view, dst, am_area::kWriteIndex, (write + 1) % am_area::kRingSlots);
  am_area::SetField(view, dst, am_area::kCount, waiting + 1);
  if (TrafficLogged()) LogTraffic(kPutFormat, message.mType, dst, view, dst);
  return true;
}

bool Communicator::ReceiveWait(AmMessage* message, std::int32_t ms) {
  if (!area_ || ownRecord_ < 0 || !ownEvent_) return false;
  bool waiting;
  {
    SharedMemoryLock lock(*area_);
    waiting = am_area::Field(area_->View(), ownRecord_, am_area::kCount) > 0;
    if (waiting) ownEvent_->Reset();
  }
  // Waits without the lock, or no sender could put the message being waited for. A timeout doesn't
  // return here: the ring is checked once more below.
  if (!waiting && ownEvent_->Wait(ms) == UtEvent::kSignalled) ownEvent_->Reset();

  SharedMemoryLock lock(*area_);
  unsigned char* view = area_->View();
  const std::int32_t count = am_area::Field(view, ownRecord_, am_area::kCount);
  if (count <= 0) return false;
  const int read = Slot(am_area::Field(view, ownRecord_, am_area::kReadIndex));
  const AmMessage received = am_area::ReadSlot(view, ownRecord_, read);
  am_area::SetField(view, ownRecord_, am_area::kReadIndex, (read + 1) % am_area::kRingSlots);
  // An excessive count is cut down to the ring's size first, so 40 becomes 15, just as 16 does.
  am_area::SetField(view, ownRecord_, am_area::kCount, count > am_area::kRingSlots ? am_area::kRingSlots - 1 : count - 1);
  // The emptied slot holds kAmNone, so if a wrong count leads back to it, the test below rejects
  // it instead of delivering the old message twice.
  am_area::WriteSlot(view, ownRecord_, read, AmMessage{});
  if (received.mType == kAmNone) return false;
  // With a null pointer the message is still consumed, and the result is true.
  if (message) *message = received;
  if (TrafficLogged()) {
    LogTraffic(kReceivedFormat, received.mType, am_area::Field(view, ownRecord_, am_area::kNumber), view, ownRecord_);
  }
  return true;
}
