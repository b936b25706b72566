// A guidance notice that carries the traffic message it is about. The guidance engine posts its
// traffic notices (type 13) without a message, so the prompters find none on them and play their
// recorded traffic row; a notice that implements this hands them its message for the spoken
// sentence.
#pragma once

class GuidanceNotice;
class TrafficMessage;

class TrafficNotice {
 public:
  virtual ~TrafficNotice() = default;
  virtual const TrafficMessage* GetTrafficMessage() const = 0;
};

// The message of the notice, or null.
const TrafficMessage* TrafficMessageOf(const GuidanceNotice& notice);
