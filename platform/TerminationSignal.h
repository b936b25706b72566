// A termination signal (SIGTERM, as the device's power-off sends it, SIGINT or SIGHUP) is a normal
// end for the device's programs: they end as on their own quit, and what they made is removed at
// their exit (named objects outlive a process that a signal kills). A signal the process was
// started with ignored stays ignored.
#pragma once

#include <functional>

namespace ce {

// Calls `end` once, on a thread of its own, at the first termination signal; from then on a
// further one ends the process as the signal would, for a program that does not end. The first
// call sets the reaction; later calls do nothing.
void OnTerminationSignal(std::function<void()> end);

// The signal that tells a program that the program that started it has ended. It ends the program
// as a termination signal does, but any number of them count as one.
int StarterEndedSignal();

}  // namespace ce
