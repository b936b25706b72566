// The remote access service's connections: dialling a phone-book entry with the progress posted
// to a window, hanging up, listing the connections and reading a connection's status.
//
// The simulated service dials nobody. Each dial plays a scripted outcome on the platform clock
// (by default: port opened after 100 ms, connected after 1000 ms); a test scripts failures,
// silence, a dial that cannot start, and connections made outside the program.
#pragma once

#include <string>
#include <vector>

#include "platform/RasService.h"
#include "platform/Types.h"

namespace ce {

// A connection handle; 0 is none. Handles are numbers, never pointers.
using HRASCONN = DWORD;

// The dial-event message: wParam the connection state, lParam the error code.
constexpr UINT WM_RASDIALEVENT = 0xCCCD;
// The notifier type of RasDial that names a window.
constexpr DWORD kRasNotifierWindow = 0xFFFFFFFF;

// Connection states (the ones a dial passes through; 8192 and 8193 end it).
constexpr DWORD RASCS_OpenPort = 0;
constexpr DWORD RASCS_PortOpened = 1;
constexpr DWORD RASCS_ConnectDevice = 2;
constexpr DWORD RASCS_DeviceConnected = 3;
constexpr DWORD RASCS_AllDevicesConnected = 4;
constexpr DWORD RASCS_Authenticate = 5;
constexpr DWORD RASCS_Authenticated = 14;
constexpr DWORD RASCS_Connected = 0x2000;
constexpr DWORD RASCS_Disconnected = 0x2001;

constexpr DWORD ERROR_PORT_NOT_AVAILABLE = 633;
constexpr DWORD ERROR_NO_CARRIER = 679;

// A connection record: 52 bytes.
struct RASCONN {
  DWORD dwSize;  // 52
  HRASCONN hrasconn;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
};
static_assert(sizeof(RASCONN) == 52);

// A connection's status: 304 bytes.
struct RASCONNSTATUS {
  DWORD dwSize;  // 304
  DWORD rasconnstate;
  DWORD dwError;
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASCONNSTATUS) == 304);

// Dials the entry of params (dwSize 1464 or 1456; the phone book must be null, extensions are
// not taken). Only the window notifier is served: notifierType kRasNotifierWindow, notifier an
// HWND that gets WM_RASDIALEVENT. The entry must exist. *connection is set when the dial starts
// (result 0); the scripted outcome may also refuse the dial with its error.
DWORD RasDial(const void* extensions, const WCHAR* phoneBook, const RASDIALPARAMS* params, DWORD notifierType,
              void* notifier, HRASCONN* connection);
// Ends the connection and stops its pending events; ERROR_INVALID_HANDLE for an unknown one.
DWORD RasHangUp(HRASCONN connection);
// connections[0].dwSize must be 52; *bytes is the buffer's size. Too small: ERROR_BUFFER_TOO_SMALL
// with the bytes needed. *count gets the number of records written.
DWORD RasEnumConnections(RASCONN* connections, DWORD* bytes, DWORD* count);
// status->dwSize must be 304.
DWORD RasGetConnectStatus(HRASCONN connection, RASCONNSTATUS* status);

// Test seam.
struct RasDialStep {
  DWORD delayMs;  // after the previous step (or the dial)
  DWORD state;
  DWORD error = 0;
};
struct RasDialOutcome {
  DWORD dialError = 0;  // non-zero: RasDial fails with it and nothing is posted
  std::vector<RasDialStep> steps;  // an empty list: silence
  static RasDialOutcome Connected(DWORD afterMs = 1000);
  static RasDialOutcome Failed(DWORD error = ERROR_NO_CARRIER, DWORD afterMs = 1000);
  static RasDialOutcome Silent();
};
struct RasDialRecord {
  std::u16string entryName;
  std::u16string userName;
  std::u16string password;
  DWORD tick;  // GetTickCount at the dial
};
// The outcomes of the next dials, one each; once they are used up, dials connect.
void ScriptRasDials(std::vector<RasDialOutcome> outcomes);
std::vector<RasDialRecord> RasDialLog();
// A connection made outside the program (state 8192 unless given); its handle.
HRASCONN AddOutsideRasConnection(const std::u16string& entryName, DWORD state = RASCS_Connected);
// Changes the state of a listed connection (as the line drops, for example).
void SetRasConnectionState(HRASCONN connection, DWORD state);
std::size_t RasConnectionCount();
// Forgets every connection, pending event, script and log record.
void ResetRasConnections();

}  // namespace ce
