// Our phone library behind "\Windows\phone.dll": "PhoneMakeCall" logs the call record it is given
// (size, flags, number and whether the other fields are null) and answers 0.
#pragma once

#include <string>
#include <vector>

// Registers the module with the platform's library loader; the device list still decides whether
// a device carries "phone.dll".
void RegisterPhoneDll();
// The calls, one line each: "call SIZE FLAGS NUMBER" plus " extra" when a field that must be null
// is not.
std::vector<std::string> GetPhoneDllLog();
void ClearPhoneDllLog();
