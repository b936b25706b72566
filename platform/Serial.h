// Serial ports of the device ("COM1:" ... and other "<prefix><n>:" names) on the host's terminal
// devices (termios).
//
// Which host device stands behind a port name is part of the device's configuration: each active
// port has a key below HKEY_LOCAL_MACHINE "Drivers\Active" whose value "Name" is the port name
// ("COM3:") and whose value "HostDevice" is the host path (a pseudo-terminal in tests,
// /dev/ttyUSB0 on a real machine). AttachSerialDevice writes such a key.
//
// Host devices without modem lines (pseudo-terminals) get simulated lines: DTR, RTS and break are
// kept per device, and the modem status (CTS, DSR, RING, RLSD) is what SetSimulatedModemStatus
// last set for the device.
//
// Time-outs of reads, writes and event waits run in host time: the bytes come from outside the
// simulated device.
#pragma once

#include <string>

#include "platform/Errors.h"
#include "platform/Types.h"

namespace ce {

// The line set-up record.
struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
static_assert(sizeof(DCB) == 28, "the line set-up record is 28 bytes");

constexpr DWORD DTR_CONTROL_DISABLE = 0;
constexpr DWORD DTR_CONTROL_ENABLE = 1;
constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0;
constexpr DWORD RTS_CONTROL_ENABLE = 1;
constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_TOGGLE = 3;
constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// Read and write time-outs in milliseconds. Reads: with all three read values 0 a read waits for
// every byte asked for; with the interval MAXDWORD and the others 0 it returns at once with what
// is there; otherwise it ends after multiplier * length + constant ms (0: no total limit) or
// after a gap of interval ms (0: none) between two bytes, with what arrived (maybe nothing).
// Writes: multiplier * length + constant ms, 0 for no limit.
struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Port events.
constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_RXFLAG = 0x0002;
constexpr DWORD EV_TXEMPTY = 0x0004;
constexpr DWORD EV_CTS = 0x0008;
constexpr DWORD EV_DSR = 0x0010;
constexpr DWORD EV_RLSD = 0x0020;
constexpr DWORD EV_BREAK = 0x0040;
constexpr DWORD EV_ERR = 0x0080;
constexpr DWORD EV_RING = 0x0100;

// Modem status bits.
constexpr DWORD MS_CTS_ON = 0x0010;
constexpr DWORD MS_DSR_ON = 0x0020;
constexpr DWORD MS_RING_ON = 0x0040;
constexpr DWORD MS_RLSD_ON = 0x0080;

// Escape functions.
constexpr DWORD SETXOFF = 1;
constexpr DWORD SETXON = 2;
constexpr DWORD SETRTS = 3;
constexpr DWORD CLRRTS = 4;
constexpr DWORD SETDTR = 5;
constexpr DWORD CLRDTR = 6;
constexpr DWORD SETBREAK = 8;
constexpr DWORD CLRBREAK = 9;

// Purge flags.
constexpr DWORD PURGE_TXABORT = 0x1;
constexpr DWORD PURGE_RXABORT = 0x2;
constexpr DWORD PURGE_TXCLEAR = 0x4;
constexpr DWORD PURGE_RXCLEAR = 0x8;

constexpr DWORD ERROR_OPERATION_ABORTED = 995;

// Opens a port by its device name ("COM3:"; case does not matter, the colon may be left out). A
// port is opened by one handle at a time: a second open fails with ERROR_ACCESS_DENIED; an
// unknown port or host device fails with ERROR_FILE_NOT_FOUND. Closed with CloseHandle.
HANDLE CreateCommFile(const WCHAR* deviceName, DWORD access, DWORD shareMode, DWORD disposition);
// Reads under the port's time-outs: TRUE with the bytes that arrived (maybe none); FALSE when the
// host device fails (for example when its other side went away).
BOOL ReadComm(HANDLE port, void* buffer, DWORD toRead, DWORD* read);
// Writes under the port's write time-outs: TRUE with the bytes written.
BOOL WriteComm(HANDLE port, const void* buffer, DWORD toWrite, DWORD* written);

BOOL GetCommState(HANDLE port, DCB* dcb);
// Applies speed, byte size, parity, stop bits, flow control and the DTR and RTS lines.
BOOL SetCommState(HANDLE port, const DCB* dcb);
BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts);
// Queue sizes are recorded; the host's terminal queues keep their own sizes.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL PurgeComm(HANDLE port, DWORD flags);
// Sets the events that WaitCommEvent waits for, and releases a wait in progress (its event mask
// is then 0).
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommMask(HANDLE port, DWORD* mask);
// Blocks until a masked event happens: EV_RXCHAR (input is waiting), EV_CTS, EV_DSR, EV_RLSD
// (a line changed) or EV_RING (ring went on). TRUE with the events, or with 0 when SetCommMask
// released the wait; FALSE with no mask set, when the handle is closed or the device fails.
BOOL WaitCommEvent(HANDLE port, DWORD* eventMask, void* overlapped);
BOOL GetCommModemStatus(HANDLE port, DWORD* status);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
// The device's own ports, there without a registry entry: "BTU0:", the status device, which
// answers IOCTL_BTU_STATUS (no input, 8 bytes out) with the record of DeviceConfig::btuStatus, and
// "BTU4:", a switch port whose written bytes DeviceActivity::btuOutput keeps.
constexpr DWORD IOCTL_BTU_STATUS = 0xC1B02008;
// Device-specific controls: the status device's, and the GPS port driver's behind "GPS1:"
// (platform/GpsDriver.h); others fail with ERROR_NOT_SUPPORTED.
BOOL CommDeviceIoControl(HANDLE port, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned);

// Device configuration: makes the port name (for example u"COM3:") an active port backed by the
// host device; replaces an earlier entry of the same name.
bool AttachSerialDevice(const std::u16string& portName, const std::string& hostDevice);
// Removes the port's active entries.
bool DetachSerialDevice(const std::u16string& portName);
// The host device of an active port, or empty.
std::string FindSerialHostDevice(const std::u16string& portName);

// The simulated modem status of a host device without modem lines (MS_* bits), and the
// simulated output lines of such a device (true when on).
void SetSimulatedModemStatus(const std::string& hostDevice, DWORD status);
struct SimulatedOutputLines {
  bool dtr;
  bool rts;
  bool breakOn;
};
SimulatedOutputLines GetSimulatedOutputLines(const std::string& hostDevice);

}  // namespace ce
