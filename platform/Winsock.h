// Start and end of the device's Winsock for a program: version negotiation and the start count.
// The sockets themselves are platform/Network.h and platform/DatagramSocket.h.
#pragma once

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
