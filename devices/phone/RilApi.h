// The radio interface layer's calls, callbacks and records as the library "ril.dll" exports
// them. Requests are asynchronous: a call returns a command id (negative when the layer refuses
// the request at once) and the answer comes later through the result callback.
#pragma once

#include <cstdint>

using HRIL = std::uint32_t;
using RilCommandId = std::int32_t;

// Result codes of the result callback.
constexpr std::uint32_t RIL_RESULT_OK = 1;
constexpr std::uint32_t RIL_RESULT_NOCARRIER = 2;
constexpr std::uint32_t RIL_RESULT_ERROR = 3;
constexpr std::uint32_t RIL_RESULT_BUSY = 5;

// Registration states.
constexpr std::uint32_t RIL_REGSTAT_UNREGISTERED = 1;
constexpr std::uint32_t RIL_REGSTAT_HOME = 2;
constexpr std::uint32_t RIL_REGSTAT_ATTEMPTING = 3;
constexpr std::uint32_t RIL_REGSTAT_DENIED = 4;
constexpr std::uint32_t RIL_REGSTAT_ROAMING = 5;
// Phone-locked state: the SIM is ready.
constexpr std::uint32_t RIL_LOCKEDSTATE_READY = 1;
// Line status.
constexpr std::uint32_t RIL_LINESTAT_READY = 1;
constexpr std::uint32_t RIL_LINESTAT_UNAVAILABLE = 2;
constexpr std::uint32_t RIL_LINESTAT_RINGING = 3;
constexpr std::uint32_t RIL_LINESTAT_CALLINPROGRESS = 4;
constexpr std::uint32_t RIL_LINESTAT_ASLEEP = 5;

constexpr std::uint32_t RIL_GPRSPROTOCOL_IP = 2;
constexpr std::uint32_t RIL_PARAM_GCONT_CONTEXTID = 1;
constexpr std::uint32_t RIL_PARAM_GCONT_PROTOCOLTYPE = 2;
constexpr std::uint32_t RIL_PARAM_GCONT_ACCESSPOINTNAME = 4;
constexpr int RIL_MAX_GPRS_APN_CHARS = 64;

struct RilEquipmentInfo {  // 520 bytes
  std::uint32_t size;
  std::uint32_t params;
  char manufacturer[128];
  char model[128];
  char revision[128];
  char serialNumber[128];
};
static_assert(sizeof(RilEquipmentInfo) == 520);

struct RilOperatorNames {  // 72 bytes
  std::uint32_t size;
  std::uint32_t params;
  char longName[32];
  char shortName[16];
  char numName[16];
};
static_assert(sizeof(RilOperatorNames) == 72);

struct RilGprsContext {  // 284 bytes
  std::uint32_t size;
  std::uint32_t params;
  std::uint32_t contextId;
  std::uint32_t protocolType;
  char16_t accessPointName[RIL_MAX_GPRS_APN_CHARS];
  char16_t address[RIL_MAX_GPRS_APN_CHARS];
  std::uint32_t dataCompression;
  std::uint32_t headerCompression;
  std::uint32_t parameterSize;
};
static_assert(sizeof(RilGprsContext) == 284);

using RilResultCallback = void (*)(std::uint32_t code, RilCommandId id, const void* data, std::uint32_t size,
                                   std::uint32_t parameter);
using RilNotifyCallback = void (*)(std::uint32_t code, const void* data, std::uint32_t size,
                                   std::uint32_t parameter);

using PFN_RIL_Initialize = RilCommandId (*)(std::uint32_t index, RilResultCallback result, RilNotifyCallback notify,
                                            std::uint32_t notificationClasses, std::uint32_t parameter, HRIL* handle);
using PFN_RIL_Deinitialize = RilCommandId (*)(HRIL handle);
using PFN_RIL_Request = RilCommandId (*)(HRIL handle);  // the requests without arguments
using PFN_RIL_GetCurrentOperator = RilCommandId (*)(HRIL handle, std::uint32_t format);
using PFN_RIL_SetGPRSContext = RilCommandId (*)(HRIL handle, const RilGprsContext* context);
using PFN_RIL_SetGPRSAttached = RilCommandId (*)(HRIL handle, int attached);
using PFN_RIL_Other = RilCommandId (*)(HRIL handle, std::uint32_t argument);
