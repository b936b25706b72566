// Remembers which rule announced last, so that a repeat request makes exactly that rule speak
// again at the next update. The request comes from the user-interface thread while the rules run
// on the position thread: both fields are atomic.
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
  // Cleared by the updater after every run of the rules, used or not.
  void ClearRepeat() { repeatRequested.store(0); }
  bool IsRepeatRequested() const { return repeatRequested.load() != 0; }
  // A repeat is requested and this rule announced last.
  bool IsRepeatFor(const GuidanceRule* rule) const { return IsRepeatRequested() && lastRule.load() == rule; }
  // A rule that posts an announcement records itself.
  void Record(GuidanceRule* rule) { lastRule.store(rule); }
  GuidanceRule* GetLastRule() const { return lastRule.load(); }

  std::atomic<std::uint8_t> repeatRequested{0};
  std::atomic<GuidanceRule*> lastRule{nullptr};
};
