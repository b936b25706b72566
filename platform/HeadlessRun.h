// Script runs (platform/Script.h): a script thread gives the program input, waits for it to settle
// and takes screenshots. Headless, the program runs on a test clock, so results do not depend on
// the machine's speed: "wait" moves the clock from one due timer or timed wait to the next; in a
// window "wait" takes real time. "idle" and "shot" first wait until no message is ready, no timer
// is due and every platform thread is blocked in a platform wait.
#pragma once

#include <string>

#include "platform/Types.h"

namespace ce {

// With a script: headless, installs the test clock; starts the thread that runs it against the calling
// (user-interface) thread. A script that cannot be read or has a malformed line is reported on
// stderr with its line number and ends the program with exit code 2 (WM_QUIT to the calling
// thread), and so does a registered command that fails ("script line N: NAME failed: why");
// "quit" and the end of the script end it with 0, "quit CODE" with CODE. False when the script cannot be read.
bool StartScriptRun(const std::string& scriptPath, bool headless);

// Ends the script run when the program's loop has ended: the command in progress finishes (a
// settle or a real-time wait ends at once), the rest are dropped, and the script thread is gone
// when this returns, before the program's static objects are destroyed. Any thread may call it,
// more than once.
void StopScriptRun();

}  // namespace ce
