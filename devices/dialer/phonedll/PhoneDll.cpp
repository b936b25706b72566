/*
 * Provides a phone library inside the process that records calls and places none. RegisterPhoneDll
 * publishes MakeCall under the name "PhoneMakeCall"; each call through it appends a line to a
 * shared log, which the other two functions copy out and clear.
 */
#include "devices/dialer/phonedll/PhoneDll.h"

#include <cstdint>
#include <mutex>

#include "devices/dialer/CallCenterButton.h"
#include "platform/Device.h"
#include "platform/Utf8.h"

namespace {

struct PhoneModule {
  // Guards log, which calls from several threads may reach.
  std::mutex lock;
  std::vector<std::string> log;
};

PhoneModule& ThePhoneModule() {
  static PhoneModule* module = new PhoneModule;  // callers may use it until the process ends
  return *module;
}

std::int32_t MakeCall(PhoneCallInfo* info) {
  PhoneModule& m = ThePhoneModule();
  // A record with size 24, flags 1 and destination 12345 gives "call 24 1 12345"; " extra" follows
  // when another text pointer is set. The line is built before the lock is taken.
  std::string line = "call " + std::to_string(info->size) + " " + std::to_string(info->flags) + " " +
                     (info->destination != nullptr ? ce::ToUtf8(info->destination) : std::string("(null)"));
  if (info->application != nullptr || info->calledParty != nullptr || info->comment != nullptr) line += " extra";
  std::lock_guard<std::mutex> hold(m.lock);
  m.log.push_back(line);
  return 0;
}

}  // namespace

void RegisterPhoneDll() {
  ce::LibraryModule module;
  // The cast drops the type, so MakeCall must keep the signature that CallCenterButton casts the
  // entry back to.
  module.exports = {{u"PhoneMakeCall", reinterpret_cast<ce::FARPROC>(&MakeCall)}};
  ce::RegisterLibraryModule(u"phone.dll", std::move(module));
}

std::vector<std::string> GetPhoneDllLog() {
  PhoneModule& m = ThePhoneModule();
  std::lock_guard<std::mutex> hold(m.lock);
  // Returns a copy made under the lock, so the caller can read it while further calls are logged.
  return m.log;
}

void ClearPhoneDllLog() {
  PhoneModule& m = ThePhoneModule();
  std::lock_guard<std::mutex> hold(m.lock);
  m.log.clear();
}
