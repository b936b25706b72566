// Our radio interface layer library behind "\Windows\ril.dll": the 15 RIL_* entry points, answering
// each request from its own thread after a delay through the result callback. Its state is
// scripted, so that the phone modem can be run against a layer that answers, errs, stays silent,
// answers for a wrong command id or refuses requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/phone/RilApi.h"

struct RilScript {
  enum class Mode { kAnswer, kError, kSilent, kWrongId, kRefuse };
  Mode mode = Mode::kAnswer;
  std::uint32_t delayMs = 2;  // real time before each answer
  bool initializeFails = false;
  std::string operatorNumeric = "26201";
  std::uint32_t registration = RIL_REGSTAT_HOME;
  std::uint32_t lockedState = RIL_LOCKEDSTATE_READY;
  std::uint32_t lineStatus = RIL_LINESTAT_READY;
  std::string manufacturer = "Velomar";
  std::string model = "GSM module";
  std::string serialNumber = "354019000123456";
};

// What the module was asked.
struct RilLog {
  std::vector<std::string> calls;  // entry point names, in order
  RilGprsContext lastContext{};
  int lastAttached = -1;
};

// Registers the module with the platform's library loader; the device list still decides whether
// a device carries "ril.dll".
void RegisterRilDll();
void SetRilScript(const RilScript& script);
RilLog GetRilLog();
void ClearRilLog();
// Applies one line of a phone-module script file ("#" starts a comment; blank lines are fine):
//   mode answer|error|silent|wrongid|refuse     delay <ms>
//   initialize ok|fails                         operator <numeric network code, e.g. 26201>
//   registration unregistered|home|searching|denied|roaming
//   locked <state number>                       line ready|unavailable|ringing|call|asleep
//   manufacturer <text>   model <text>   serial <text>
// False, leaving the script as it was, for an unknown or malformed line. The device's script file
// (".device": "ril script = FILE") is applied at each RIL_Initialize.
bool ApplyRilScriptLine(const std::string& line, RilScript& script);
// Delivers the oldest answer a silent layer held back (for its old command id).
void ReleaseOldestHeldRilAnswer();
