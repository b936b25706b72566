// The entry points of the RDS-TMC receiver library "gpstmc.dll", the window messages it posts to
// the window given at initialisation, and its tuner commands. Shared by the receiver's binding and
// by our own library behind that name (gpstmcdll/).
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace gpstmc {

using InitV4Fn = std::int32_t (*)(ce::HWND window, std::uint16_t port, std::uint32_t baud, std::uint32_t flags);
using UninitFn = void (*)();
using GetTunerFrequencyFn = std::int32_t (*)(std::uint32_t* frequency);
using DefineValidLtnsFn = std::int32_t (*)(const std::uint16_t* tables, std::int32_t count);
using SetStationFilterFn = std::int32_t (*)(std::int32_t a, std::int32_t b);
using ControlTunerFn = std::int32_t (*)(std::uint32_t command, std::uint32_t parameter);
// The name buffer holds kNameChars UTF-16 units; the library need not terminate a full name.
using GetRdsStationFn = std::int32_t (*)(std::uint8_t* block, char16_t* name);
using GetRadiotextFn = std::int32_t (*)(char16_t* text, std::int32_t capacity);
// Fills a record of kRecordBytes for the id that came with the message notice.
using ReadTmcDataFn = std::int32_t (*)(ce::LPARAM id, std::uint8_t* record);
using GetSvcProviderFn = std::int32_t (*)(std::uint8_t* a, std::uint8_t* b, char16_t* name);
using GetTmcHealthFn = std::uint16_t (*)();
using GetRdsHealthFn = std::int32_t (*)();
using ReInitFn = std::int32_t (*)(std::int32_t value);
using SetParamFn = std::int32_t (*)(std::int32_t name, std::int32_t value);

constexpr int kEntryPoints = 14;
// In the binding's order.
inline constexpr const char16_t* kEntryPointNames[kEntryPoints] = {
    u"GpsTmc_InitV4",         u"GpsTmc_Uninit",         u"GpsTmc_GetTunerFrequency", u"GpsTmc_DefineValidLtns",
    u"GpsTmc_SetStationFilter", u"GpsTmc_ControlTuner", u"GpsTmc_GetRdsStation",     u"GpsTmc_GetRadiotext",
    u"GpsTmc_ReadTmcData",    u"GpsTmc_GetSvcProvider", u"GpsTmc_GetTmcHealth",      u"GpsTmc_GetRdsHealth",
    u"GpsTmc_ReInit",         u"GpsTmc_SetParam"};

constexpr int kNameChars = 9;
constexpr int kRecordBytes = 164;
constexpr std::uint32_t kBaud = 38400;
constexpr std::uint32_t kInitFlags = 0x21800;

// Window messages (wParam, lParam as noted).
constexpr ce::UINT kMsgTuning = 0x9001;       // wParam: progress flag in the low byte
constexpr ce::UINT kMsgStationLost = 0x9002;
constexpr ce::UINT kMsgReady = 0x9009;
constexpr ce::UINT kMsgTmcData = 0x9010;      // lParam: the record id for ReadTmcData
constexpr ce::UINT kMsgTmcDataOther = 0x9011;
constexpr ce::UINT kMsgTmcCancel = 0x9012;    // wParam: location code in the low 16 bits
constexpr ce::UINT kMsgIdle = 0x9020;
constexpr ce::UINT kMsgStationName = 0x9023;
constexpr ce::UINT kMsgDeviceChange = 0x219;  // wParam: the change
// Device changes that leave the receiver as it is.
constexpr ce::WPARAM kDeviceArrival = 0x8000;
constexpr ce::WPARAM kDeviceRemoveComplete = 0x8004;

// Tuner commands.
constexpr std::uint32_t kTune = 1;          // to the frequency given
constexpr std::uint32_t kStepUp = 16;       // parameter 0
constexpr std::uint32_t kStepDown = 17;
constexpr std::uint32_t kSearch = 0x20;     // from the band's start, parameter 0
constexpr std::uint32_t kSeekUp = 0x30;     // from the frequency given
constexpr std::uint32_t kSeekDown = 0x31;

// Ports: 1 to 8 serial ports, 0 the simulation; the record flag asks the library to log the line.
constexpr std::uint16_t kSimulationPort = 0;
constexpr std::uint16_t kRecordFlag = 0x100;

}  // namespace gpstmc
