// Remembers which rule announced last, so that a repeat request makes exactly that rule speak
// again at the next update. The request comes from the user-interface thread while the rules run
// on the position thread: both fields are atomic. The updater takes the request before the rules
// run, and the rules see only what it took: a request that arrives while they run is left whole
// for the next update, and one taken is used by one update alone.
#pragma once

#include <atomic>
#include <cstdint>

class GuidanceRule;

class AnnouncementTracker {
 public:
  AnnouncementTracker() = default;
  virtual ~AnnouncementTracker() = default;
  AnnouncementTracker(const AnnouncementTracker&) = delete;
  AnnouncementTracker& operator=(const AnnouncementTracker&) = delete;

  // Asks for the last announcement again (honoured by the next update).
  void RequestRepeat() { repeatRequested.store(1); }
  bool IsRepeatRequested() const { return repeatRequested.load() != 0; }
  // The updater, before the rules run: the request (if any) becomes this update's, and no longer
  // stands.
  void TakeRepeat() { repeating.store(repeatRequested.exchange(0)); }
  // The updater, after the rules ran: this update's repeat is over, used or not.
  void EndRepeat() { repeating.store(0); }
  // The update that runs the rules repeats.
  bool IsRepeating() const { return repeating.load() != 0; }
  // This update repeats and this rule announced last.
  bool IsRepeatFor(const GuidanceRule* rule) const { return IsRepeating() && lastRule.load() == rule; }
  // A rule that posts an announcement records itself.
  void Record(GuidanceRule* rule) { lastRule.store(rule); }
  GuidanceRule* GetLastRule() const { return lastRule.load(); }

  std::atomic<std::uint8_t> repeatRequested{0};
  std::atomic<std::uint8_t> repeating{0};
  std::atomic<GuidanceRule*> lastRule{nullptr};
};
