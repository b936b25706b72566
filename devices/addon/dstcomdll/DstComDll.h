// Our map add-on library behind "dstcom02.dll": the nine MN_* entry points. It logs what the host
// tells it (version, program path, window, positions, long presses), draws a marker into the map
// picture at the pixel the host converts a configured coordinate to (command 9, asked from inside
// the paint and answered on the host's poll thread), and serves a scripted queue of commands to
// the host's poll loop. Its MN_CommandHandler waits for the next command; MN_Exit_V01 makes a
// waiting or later call return command 10.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Registers the module with the platform's library loader; the device list or a copy of the
// library on a storage card still decides whether the library is there.
void RegisterDstComDll();

struct DstComScript {
  // The coordinate the marker is drawn at; none: paints draw nothing.
  bool marker = false;
  double markerLongitude = 0.0;
  double markerLatitude = 0.0;
  // Real time a paint waits for the answer of its command 9 (the host answers it at once when
  // its poll loop runs; a stopping loop may not answer at all).
  int answerWaitMs = 1500;
};

// Forgets the script, the queued commands, the log and a held paint.
void ResetDstCom(const DstComScript& script = DstComScript{});
// Queues a command for MN_CommandHandler (9 with a longitude and latitude; 10, 11, any code).
void QueueDstComCommand(std::int32_t code, double longitude = 0.0, double latitude = 0.0);
// Paints wait at their start while held (so that a test can stop the host during a paint).
void HoldDstComPaint(bool hold);
// Whether a paint is inside the library now.
bool IsDstComPainting();
// The log lines, in order: "init", "exit", "unload", "version N", "path P", "window",
// "position LON LAT COURSE SPEED SATS", "click RECORD LON LAT", "paint W H 3D",
// "marker X Y" or "no marker", "answer X Y" or "unanswered" (a scripted command 9).
std::vector<std::string> GetDstComLog();
// Waits (real time) until a line starting with the prefix has been logged; false after the time.
bool WaitForDstComLog(const std::string& prefix, int timeoutMs);
// How many commands MN_CommandHandler has handed out.
int GetDstComCommandsServed();
