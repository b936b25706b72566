// Start and end of the device's Winsock for a program: version negotiation and the start count;
// the Bluetooth sockets and lookup service below. The TCP and UDP sockets are platform/Network.h
// and platform/DatagramSocket.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace ce {

constexpr int WSASYSNOTREADY = 10091;      // the device has no Winsock
constexpr int WSAVERNOTSUPPORTED = 10092;  // the requested version is older than any offered
constexpr int WSANOTINITIALISED = 10093;
constexpr int SOCKET_ERROR = -1;

constexpr WORD MAKEWORD(int low, int high) {
  return static_cast<WORD>((static_cast<unsigned>(low) & 0xFF) | ((static_cast<unsigned>(high) & 0xFF) << 8));
}

struct WSADATA {
  WORD wVersion;      // the version the program is to use
  WORD wHighVersion;  // the highest version the device offers
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};

// 0 on success, with the version to use: the requested one, or the device's highest when that is
// older. A version below 1.0 is not offered (WSAVERNOTSUPPORTED); without Winsock on the device
// (its configuration's "winsock = none") WSASYSNOTREADY. Each success needs one WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
// 0, or SOCKET_ERROR (WSAGetLastError WSANOTINITIALISED) without a start to end.
int WSACleanup();
int WSAGetLastError();
// Starts not yet ended by this process.
int WinsockStartCount();

}  // namespace ce

// ---- Sockets of the Bluetooth address family, and the Bluetooth lookup service ----
//
// Stream sockets of address family AF_BTH with protocol BTHPROTO_RFCOMM, behind one of the back
// ends the device configuration names ("bluetooth = ..."):
//   loopback  connect reaches the test peer registered for the device address
//             (platform/BluetoothTestPeer.h); no peer: the connect fails with WSAETIMEDOUT;
//   bluez     the host's Bluetooth stack (RFCOMM sockets), for real receivers;
//   none      socket fails with WSAEAFNOSUPPORT.
// As with platform/Network.h, closing a socket from another thread ends a connect, select, recv or
// send in progress at once; the host descriptor goes only when its last user lets go.
// Every call sets the error that WSAGetLastError answers on the calling thread.

namespace ce {

using SOCKET = std::uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};

constexpr int AF_BTH = 32;
constexpr int WSA_SOCK_STREAM = 1;
constexpr int BTHPROTO_RFCOMM = 3;
constexpr int WSA_SOL_SOCKET = 0xFFFF;
constexpr int SO_DONTLINGER = ~0x0080;

constexpr int WSA_INVALID_HANDLE = 6;
constexpr int WSAEINTR = 10004;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEDISCON = 10101;  // the peer closed the connection in order
constexpr int WSA_E_NO_MORE = 10110;
constexpr int WSASERVICE_NOT_FOUND = 10108;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

// The Bluetooth socket address, 40 bytes: family, the device address (48 bits used, the first
// byte of its text form is the most significant), the service class (unused here) and the RFCOMM
// channel.
struct SOCKADDR_BTH {
  std::uint16_t addressFamily;
  std::uint64_t btAddr;
  GUID serviceClassId;
  std::uint32_t port;
};
static_assert(sizeof(SOCKADDR_BTH) == 40, "the Bluetooth socket address is 40 bytes");

constexpr unsigned kFdSetSize = 64;
// A socket set for select: fill fd_array and fd_count directly.
struct fd_set {
  unsigned fd_count;
  SOCKET fd_array[kFdSetSize];
};
struct timeval {
  long tv_sec;
  long tv_usec;
};

// A new socket, or INVALID_SOCKET (WSANOTINITIALISED without a WSAStartup, WSAEAFNOSUPPORT,
// WSAESOCKTNOSUPPORT, WSAEPROTONOSUPPORT).
SOCKET socket(int addressFamily, int type, int protocol);
// Closes the socket; a call blocked on it in another thread returns with an error.
int closesocket(SOCKET s);
// The one option here: level WSA_SOL_SOCKET, SO_DONTLINGER with a BOOL.
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
// Connects to a SOCKADDR_BTH (length 40); 0, or SOCKET_ERROR.
int connect(SOCKET s, const void* address, int length);
// The number of ready sockets (the sets keep only those), 0 after the time-out (null: none), or
// SOCKET_ERROR. The time-out runs in host time: the peer is outside the simulated device.
int select(int ignored, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout);
// Bytes received; 0 when the peer closed the connection; SOCKET_ERROR on failure.
int recv(SOCKET s, char* buffer, int length, int flags);
// Bytes sent (possibly fewer), or SOCKET_ERROR.
int send(SOCKET s, const char* buffer, int length, int flags);
void WSASetLastError(int error);

// The lookup service of the Bluetooth name space: a device inquiry, one device per
// WSALookupServiceNext, then WSA_E_NO_MORE. What it finds is the device configuration's list
// ("bluetooth devices = ...") or the test's SetBluetoothInquiryDevices.
constexpr DWORD NS_BTH = 16;
constexpr DWORD LUP_CONTAINERS = 0x0002;
constexpr DWORD LUP_RETURN_NAME = 0x0010;
constexpr DWORD LUP_RETURN_ADDR = 0x0100;

struct SOCKET_ADDRESS {
  void* lpSockaddr;
  int iSockaddrLength;
};
struct CSADDR_INFO {
  SOCKET_ADDRESS LocalAddr;
  SOCKET_ADDRESS RemoteAddr;
  int iSocketType;
  int iProtocol;
};
// The query and its results; WSALookupServiceNext places the name, the address record and the
// address in the caller's buffer after the structure.
struct WSAQUERYSET {
  DWORD dwSize;
  WCHAR* lpszServiceInstanceName;
  GUID* lpServiceClassId;
  void* lpVersion;
  WCHAR* lpszComment;
  DWORD dwNameSpace;
  GUID* lpNSProviderId;
  WCHAR* lpszContext;
  DWORD dwNumberOfProtocols;
  void* lpafpProtocols;
  WCHAR* lpszQueryString;
  DWORD dwNumberOfCsAddrs;
  CSADDR_INFO* lpcsaBuffer;
  DWORD dwOutputFlags;
  void* lpBlob;
};

// 0 with a lookup handle, or SOCKET_ERROR (WSAEINVAL for another name space or size, WSAEFAULT).
int WSALookupServiceBegin(const WSAQUERYSET* restrictions, DWORD flags, HANDLE* lookup);
// 0 with the next device in `results` (of *length bytes), or SOCKET_ERROR: WSA_E_NO_MORE after the
// last, WSAEFAULT with the needed length when the buffer is too small, WSA_INVALID_HANDLE.
int WSALookupServiceNext(HANDLE lookup, DWORD flags, DWORD* length, WSAQUERYSET* results);
int WSALookupServiceEnd(HANDLE lookup);

// Test hooks: what an inquiry finds (replaces the configuration's list while set), and how many
// lookups are open.
struct BluetoothInquiryDevice {
  std::u16string name;
  std::uint64_t address = 0;
  bool hasAddress = true;
};
void SetBluetoothInquiryDevices(const std::vector<BluetoothInquiryDevice>& devices);
void ResetBluetoothInquiryDevices();
int OpenBluetoothLookups();

}  // namespace ce
