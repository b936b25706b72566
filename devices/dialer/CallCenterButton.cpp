/*
 * Turns a skin action into a phone call. OnAction takes the number from the given lookup or else
 * from the skin manager, loads the phone library on first use, hands it the call record and then
 * starts the call program. The library and its entry point are kept for later actions until the
 * destructor.
 */
#include "devices/dialer/CallCenterButton.h"

#include <string>

#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Utf8.h"

CallCenterButton::~CallCenterButton() {
  if (library_ != nullptr) ce::FreeLibrary(library_);
}

bool CallCenterButton::OnAction(const char*, SkinElement*) {
  const char* number = nullptr;
  if (texts_ != nullptr) {
    number = texts_(kNumberText);
  } else if (SkinManager* skin = SkinManager::Instance()) {
    number = skin->GetText(kNumberText);
  }
  if (number == nullptr || number[0] == '\0') return false;
  if (library_ == nullptr) {
    library_ = ce::LoadLibrary(u"\\Windows\\phone.dll");
    if (library_ == nullptr) return false;
    makeCall_ = reinterpret_cast<MakeCall>(ce::GetProcAddress(library_, u"PhoneMakeCall"));
  }
  // A library without the entry cannot call: nothing else happens either.
  if (makeCall_ == nullptr) return false;
  std::u16string wide = ce::FromUtf8(number);
  // The limit is applied after the conversion, so it counts UTF-16 units and not UTF-8 bytes.
  if (wide.size() > static_cast<std::size_t>(kMaxNumberLength)) wide.resize(kMaxNumberLength);
  PhoneCallInfo info;
  info.flags = kCallFlags;
  // The record only points into wide, which therefore has to outlive the call below.
  info.destination = wide.c_str();
  makeCall_(&info);
  ce::PROCESS_INFORMATION process{};
  if (ce::CreateProcess(u"\\windows\\cprog.exe", nullptr, nullptr, nullptr, ce::FALSE, kCreationFlags, nullptr,
                        nullptr, nullptr, &process)) {
    // Closing the handles does not end the started program. Its launch does not affect the result
    // either: true means that the number was handed to the library.
    ce::CloseHandle(process.hThread);
    ce::CloseHandle(process.hProcess);
  }
  return true;
}
