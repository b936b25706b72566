// Our speech library behind the name "svoxdll.dll": the SVOX entry points (SvoxApi.h) on
// libespeak-ng. Its lingware files are small text files of our own:
//   # comment
//   language = de-DE
//   voice = Anna, de
// one "voice = name, espeak-ng voice" line per voice.
#pragma once

// Registers the module under "svoxdll.dll" with the platform's library loader; the device list
// still decides whether a device carries it.
void RegisterSvoxDll();
