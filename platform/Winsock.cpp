/*
 * Negotiates the Winsock version and keeps the process-wide count of starts, which socket and
 * WSALookupServiceBegin check before they do any work. The last error is kept per thread instead.
 */
#include "platform/Winsock.h"

#include <atomic>
#include <cstring>

#include "platform/Device.h"

namespace ce {

namespace {

std::atomic<int> g_starts{0};
thread_local int t_lastError = 0;

// Puts the major version, held in the low byte, above the minor so that versions compare as
// numbers: 0x0002 gives 512, 0x0101 gives 257.
int VersionValue(WORD version) { return (version & 0xFF) * 256 + (version >> 8); }

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA* data) {
  const WORD highest = GetDeviceConfig().winsockVersion;
  if (highest == 0) return WSASYSNOTREADY;
  if (VersionValue(versionRequested) < VersionValue(MAKEWORD(1, 0))) return WSAVERNOTSUPPORTED;
  if (!data) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  data->wVersion = VersionValue(versionRequested) <= VersionValue(highest) ? versionRequested : highest;
  data->wHighVersion = highest;
  std::strcpy(data->szDescription, "Velomar device sockets");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = 64;
  data->iMaxUdpDg = 65467;
  ++g_starts;
  return 0;
}

int WSACleanup() {
  int starts = g_starts.load();
  // Racing cleanups can't take the count below zero: a failed exchange reloads starts and the test
  // runs again.
  while (starts > 0 && !g_starts.compare_exchange_weak(starts, starts - 1)) {
  }
  if (starts <= 0) {
    t_lastError = WSANOTINITIALISED;
    return SOCKET_ERROR;
  }
  return 0;
}

int WSAGetLastError() { return t_lastError; }

void WSASetLastError(int error) { t_lastError = error; }

int WinsockStartCount() { return g_starts.load(); }

}  // namespace ce
