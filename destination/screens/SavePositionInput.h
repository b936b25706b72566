// The text entry of the map screen that stores the vehicle's position as a named destination: it
// proposes the local date and time as the name and hands the position and the confirmed name to
// the list maintenance unit, which stores it or asks whether to replace an entry of that name.
// User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "destination/keyboard/KeyboardInputBase.h"
#include "destination/keyboard/KeyboardInterfaces.h"
#include "foundation/CalendarTime.h"
#include "mapview/MapKeyboardEntry.h"
#include "routing/DestinationRecord.h"

class ListMaintenanceAccess;

class SavePositionInput : public KeyboardInputBase, public MapKeyboardEntry {
 public:
  enum Mode : std::int32_t { kNone = 0, kSavePosition = 1, kRetry = 2 };
  // The name kept for the replace question, without its terminator.
  static constexpr std::size_t kMaxQuestionName = 127;

  using PositionSource = std::function<PositionRecord()>;
  using Clock = std::function<CalendarTime()>;

  SavePositionInput();

  // The last valid position of the map unit's position manager; set at the map unit's activation.
  void SetPositionSource(PositionSource source) { positions_ = std::move(source); }
  void SetListMaintenance(ListMaintenanceAccess* lists) { lists_ = lists; }
  // The local clock by default.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  Mode GetMode() const { return mode_; }
  const DestinationRecord& GetRecord() const { return record_; }
  const std::string& GetEnteredText() const { return enteredText_; }

  // KeyboardInputBase
  void Init() override;
  void SetBlockMode(const char* blockSpec) override;
  SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) override;
  void CloseKeyboardArea(const KeyboardRequest& request, SkinForm* form) override {
    KeyboardInputBase::CloseKeyboardArea(request, form);
  }
  void AcceptText(const char* text) override;
  // MapKeyboardEntry
  IInputArea* GetInputArea() override { return this; }
  void BindToMapUnit(IFunctionUnit* unit, ISkinHost* host, PositionManager* positions) override;
  void UnbindFromMapUnit() override { StopDrivingWatch(); }

  // Stores the record under the entered text; nothing without a list, a text or a valid fix.
  void Save();

  // "d.m.yyyy, h:mm": day, month and hour without leading zeros.
  static std::string ProposedName(const CalendarTime& time);

 private:
  // The keyboard has no completions to offer for a name.
  class NoCompletions : public IKeyboardResultSource {
   public:
    int GetMatches(const char*, int, int, std::vector<std::string>&) override { return 0; }
    int CountMatches(const char*) override { return 0; }
  };

  NoCompletions completionSource_;
  std::string enteredText_;
  DestinationRecord record_;
  // Whether the position read at the opening was a valid fix.
  bool recordHasFix_ = false;
  PositionSource positions_;
  ListMaintenanceAccess* lists_ = nullptr;
  Clock clock_;
  Mode mode_ = kNone;
};
