// The programs of one device (one namespace of named objects, platform/NamedObject.h) see each
// other: their top-level windows, the ids of registered window messages, the existence of named
// mutexes and the device's reboots.
//
// Windows stay in the process that made them; a small cross-process channel lets the others
// reach them. Every process of the device that joined publishes its top-level windows (front
// first, with class name, text, owning thread and visibility), its module path and the device's
// foreground window in a shared directory, and takes requests for its windows (post a message,
// bring to top, set foreground) on a datagram socket of its own, served by a listener thread that
// hands them to the window services. Entries of processes that ended are dropped when the
// directory is next used. Window handles are unique across processes (the process id is part of
// them), so a handle names one window of the device.
//
// Programs join at start (ApplyProgramOptions). Processes that do not join (tests, which run by
// the dozen on one host in a shared namespace) keep their windows, window message ids and named
// mutexes to themselves; a test that starts programs joins after choosing a namespace of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace ce {

// Makes this process one of the device's programs (idempotent). False when the shared directory
// or the request socket cannot be made; the process then stays on its own.
bool JoinDevicePrograms();
bool IsDeviceProgram();

// The window that a program of the device brought to the foreground last (while it exists), else
// this process's own foreground window. GetForegroundWindow stays this program's own: each program
// shows its own screen.
HWND GetDeviceForegroundWindow();

// Whether a reboot of the device (IOCTL_HAL_REBOOT) ends the device's programs after counting it,
// as on the device: the calling one and every other program that set it, at once and without an
// orderly end, as a power loss would (a program saving its settings at its end would otherwise
// undo a factory reset). Programs set it at start; test processes only count reboots and are
// never ended.
void SetRebootEndsProcess(bool ends);
bool RebootEndsProcess();
// Reboots of the device counted by all its processes since the namespace's objects were made.
int DeviceRebootCount();
// Records a reboot device-wide (called by the reboot control).
void CountDeviceReboot();
// Ends every other program of the device that set SetRebootEndsProcess, through its request
// channel; returns the number of programs asked. The reboot control calls it before it ends the
// calling program.
int PowerOffOtherPrograms();
// The programs of the device that run, this process not counted (those that joined and published
// themselves; entries of ended processes are dropped).
int OtherDeviceProgramCount();

namespace device_programs {

// A top-level window as the device's other processes see it.
struct WindowEntry {
  HWND handle = nullptr;
  DWORD processId = 0;
  DWORD threadId = 0;
  bool visible = false;
  std::u16string className;
  std::u16string text;
};

// kBroadcast posts to every top-level window of the receiving process (the window is ignored).
enum class Request : std::uint32_t {
  kPost = 1,
  kBringToTop = 2,
  kSetForeground = 3,
  kBroadcast = 4,
  kCopyData = 5,  // a data block follows the record; the sender waits for a kAnswer
  kAnswer = 6,    // the answer to a copy-data request: its id in wParam, the result in lParam
  kPowerOff = 7,  // the device reboots: a program that reboots with it ends at once
};

// Runs on the listener thread for each request that reaches this process.
using RequestHandler = void (*)(Request request, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs for each copied data block that reaches this process (on a thread of its own, so that the
// listener goes on taking requests and answers meanwhile) and answers the window's result.
using CopyDataHandler = LRESULT (*)(HWND window, WPARAM wParam, ULONG_PTR code, const void* data, DWORD bytes);
bool Open(RequestHandler handler, CopyDataHandler copyData = nullptr);

// Replaces this process's windows in the directory (front first) and its module path.
void PublishOwnWindows(const std::vector<WindowEntry>& windows, std::u16string_view modulePath);
// The windows of the other live processes, front first within each process.
std::vector<WindowEntry> OtherWindows();
bool FindOtherWindow(HWND window, WindowEntry* entry);
// False when the owner cannot be reached.
bool SendRequest(const WindowEntry& target, Request request, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a data block (WM_COPYDATA) to a window of another program and waits for its answer:
// the block travels with the request and the owner's window procedure gets a copy. False when the
// owner cannot be reached (ERROR_INVALID_WINDOW_HANDLE), the block is too large
// (ERROR_INVALID_PARAMETER) or no answer comes within the time (ERROR_TIMEOUT, real time).
constexpr DWORD kMaxCopyDataBytes = 32768;
bool SendCopyData(const WindowEntry& target, WPARAM wParam, ULONG_PTR code, const void* data, DWORD bytes,
                  DWORD timeoutMs, LRESULT* result);
// The module path of another live process of the device.
bool ModulePathOf(DWORD processId, std::u16string* path);
// The device-wide id of a registered message name (already folded); 0 when the table is full.
UINT RegisterMessage(std::u16string_view foldedName);
// The device's foreground window as last set by any process.
void SetForeground(HWND window);
HWND Foreground();

// Process-wide presence of a named object: true in *existed when another live process of the
// device holds the name. The returned descriptor keeps the presence until closed (-1 on failure).
int JoinNamePresence(char kind, std::u16string_view name, bool* existed);

}  // namespace device_programs
}  // namespace ce
