// The "CallCenterButton" action: calls the fixed service number of the skin's text 20400 through
// the phone library of devices with a built-in phone ("\Windows\phone.dll", its "PhoneMakeCall"),
// then starts the device's call program "\windows\cprog.exe" so that the user sees the call.
#pragma once

#include <cstdint>

#include "foundation/ActionTarget.h"
#include "platform/Types.h"

// The call-information record of "PhoneMakeCall". Its size field says 24 bytes, the size of the
// record on the device; here its pointers make it larger, but the library is told 24 as there.
struct PhoneCallInfo {
  std::uint32_t size = kRecordedSize;
  std::uint32_t flags = 0;
  const char16_t* destination = nullptr;
  const char16_t* application = nullptr;
  const char16_t* calledParty = nullptr;
  const char16_t* comment = nullptr;

  static constexpr std::uint32_t kRecordedSize = 24;
};

class CallCenterButton : public ActionTarget {
 public:
  static constexpr const char* kActionTarget = "CallCenterButton";
  static constexpr int kNumberText = 20400;
  static constexpr int kMaxNumberLength = 255;
  static constexpr std::uint32_t kCallFlags = 1;
  static constexpr ce::DWORD kCreationFlags = 16;

  // Where the number comes from: the skin's texts by number (null: the skin manager's).
  using TextLookup = const char* (*)(int number);
  explicit CallCenterButton(TextLookup texts = nullptr) : texts_(texts) {}
  // Frees the phone library.
  ~CallCenterButton() override;
  CallCenterButton(const CallCenterButton&) = delete;
  CallCenterButton& operator=(const CallCenterButton&) = delete;

  // Places the service call (the action text is not used): false without a number, without the
  // library or without its "PhoneMakeCall" (nothing is launched then); a missing library is
  // tried again at the next action.
  bool OnAction(const char* action, SkinElement* element) override;

 private:
  using MakeCall = std::int32_t (*)(PhoneCallInfo* info);

  TextLookup texts_;
  ce::HMODULE library_ = nullptr;
  MakeCall makeCall_ = nullptr;
};
