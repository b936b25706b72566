// drivelog: replays a recorded drive through the whole navigation engine and prints what the
// guidance did, as a log a person can read. Everything it prints is UTF-8: the map's road names
// are turned from the device's code page as the log goes out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "DeviceDrive.h"
#include "VoiceDrive.h"
#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveDetour.h"
#include "tools/drivelog/DriveLog.h"
#include "tools/drivelog/DriveReplay.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/SharedDataFile.h"
#include "tools/mapc/TerminalText.h"

namespace {

// Goes to the error stream, so that standard output carries only the drive's log.
void Usage() {
  std::cerr << "usage: drivelog [MAP] [--nmea FILE] [--to LAT,LON] [--cache FILE] [--detour] [--raw] [--route-list]\n"
               "                [--steady KMH] [--timing] [--voice CODE [--speech [--lingware DIR]] [--phrases DIR]\n"
               "                [--out DIR]]\n"
               "  MAP       a map region file (*.psf) or an OpenStreetMap extract (default: the bundled\n"
               "            Neubrandenburg extract)\n"
               "  --nmea    the drive (default: the simulated Neubrandenburg car drive of the shared data)\n"
               "  --to      the destination (default: the last fix of the drive)\n"
               "  --cache   keep the compiled extract in FILE and use it again while it is current\n"
               "  --detour  leave the drive along a side road once, then follow the new route\n"
               "  --raw     one line per fix\n"
               "  --route-list  the route list open: its rows as the screen shows them, whenever they change\n"
               "  --steady  drive the drive's roads at this one speed, a fix a second\n"
               "  --timing  end with how long before each manoeuvre its last announcement came, by speed\n"
               "  --voice   announce the drive in the language of the folder code (de, gb, cz, ...) through\n"
               "            the position manager, the prompter and the sound manager\n"
               "  --speech  speak through the speech library (else play the recordings)\n"
               "  --lingware the speech library's lingware folder (default the source tree's)\n"
               "  --phrases the phrase generator's output folder (default build/voice-phrases)\n"
               "  --out     where the WAV file and the logs of the announcements go (default .)\n";
}

// A file of the shared real-world data beside the checkout (or beside a folder above it).
std::string SharedData(const std::string& relative) { return FindSharedDataFile(VELOMAR_SOURCE_DIR, relative); }

}  // namespace

// Reads the options, turns the log into a track, opens the map, plans the route, replays the track
// and prints the log last. Returns 0 on success, 1 when a step of the drive fails and 2 for a bad
// command line.
int main(int argc, char** argv) {
  std::string map = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  std::string nmea = SharedData("nmea/drives/neubrandenburg-sim-car38.nmea");
  std::string cache;
  bool haveDestination = false;
  bool detour = false;
  bool raw = false;
  bool routeList = false;
  bool timing = false;
  double steady = 0.0;
  GeoCoord destination;
  VoiceDriveOptions voice;
  voice.phrases = VELOMAR_VOICE_PHRASES;
  voice.out = ".";
  // An option that takes a value matches only if another argument follows. A trailing "--nmea"
  // therefore falls through to the last branch and ends with the usage text and 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--nmea" && i + 1 < argc) {
      nmea = argv[++i];
    } else if (arg == "--cache" && i + 1 < argc) {
      cache = argv[++i];
    } else if (arg == "--to" && i + 1 < argc) {
      // Both numbers must convert: "53.5" alone counts as one and is refused.
      if (std::sscanf(argv[++i], "%lf,%lf", &destination.latitude, &destination.longitude) != 2) {
        Usage();
        return 2;
      }
      haveDestination = true;
    } else if (arg == "--detour") {
      detour = true;
    } else if (arg == "--route-list") {
      routeList = true;
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--timing") {
      timing = true;
    } else if (arg == "--steady" && i + 1 < argc) {
      steady = std::atof(argv[++i]);
      // Written as a negated range so that NaN is refused too. Text that is no number comes out of
      // atof as 0 and fails the same test.
      if (!(steady > 0.0 && steady <= 250.0)) {
        Usage();
        return 2;
      }
    } else if (arg == "--voice" && i + 1 < argc) {
      voice.code = argv[++i];
    } else if (arg == "--speech") {
      voice.speech = true;
    } else if (arg == "--phrases" && i + 1 < argc) {
      voice.phrases = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      voice.out = argv[++i];
    } else if (arg == "--lingware" && i + 1 < argc) {
      voice.lingware = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      // A bare argument is the map, and a later one replaces an earlier one.
      map = arg;
    } else {
      Usage();
      return 2;
    }
  }

  // Stays empty unless a steady drive is written, and so also marks whether there is a temporary
  // file to remove.
  std::string steadyFile;
  if (steady > 0.0) {
    // The steady drive goes through the NMEA device like any log: it is written as one first.
    DriveTrack recorded;
    if (!recorded.Read(nmea)) {
      std::cerr << "drivelog: " << recorded.Error() << "\n";
      return 1;
    }
    // The process id in the name keeps two runs at the same time from writing over each other's
    // file.
    steadyFile = (std::filesystem::temp_directory_path() / ("drivelog-steady-" + std::to_string(getpid()) + ".nmea")).string();
    std::ofstream out(steadyFile, std::ios::binary);
    recorded.SteadyCopy(steady).WriteNmea(out);
    // Flushing here brings a write error to light while it can still be reported; the destructor
    // would swallow it.
    if (!out.flush()) {
      std::cerr << "drivelog: cannot write " << steadyFile << "\n";
      return 1;
    }
    nmea = steadyFile;
  }

  DriveTrack track;
  // This text survives only when no log was found: the empty path skips the read below, which sets
  // its own reason when it fails.
  std::string error = "no drive found";
  std::map<std::int64_t, PositionRecord> records;
  const bool read = !nmea.empty() && ReadDriveThroughDevice(nmea, track, error, &records);
  // Removed before the result is looked at, so that a failed read leaves no temporary file behind
  // either.
  if (!steadyFile.empty()) std::remove(steadyFile.c_str());
  if (!read) {
    std::cerr << "drivelog: " << error << "\n";
    return 1;
  }
  // A successful read guarantees at least one fix, so back() is valid here.
  if (!haveDestination) destination = track.fixes.back().position;

  DriveSession session;
  std::cerr << "drivelog: opening " << map << "\n";
  if (!session.OpenMap(map, cache)) {
    std::cerr << "drivelog: " << TerminalTextFromDevice(session.Error()) << "\n";
    return 1;
  }
  // Lives in main because the replay gets a pointer to it and the log prints it afterwards.
  DriveDetour chosen;
  if (detour) {
    CompiledMap roads;
    // Needs the map opened above, whose file is loaded again for its roads. The quarter is a
    // whole-number division: 402 fixes give 100, fewer than four give 0.
    if (!roads.Load(session.MapFile()) ||
        !DriveDetour::Choose(DetourRoadsOf(roads), track, track.fixes.size() / 4, chosen)) {
      std::cerr << "drivelog: no side road for a detour on this map\n";
      return 1;
    }
  }
  if (!session.Start() || !session.RequestRoute(destination)) {
    std::cerr << "drivelog: " << TerminalTextFromDevice(session.Error()) << "\n";
    return 1;
  }
  if (routeList) session.ShowRouteList(true);
  // Declared after the session so that it is destroyed first: it keeps a pointer to the session
  // and hands the engine's guidance to its power-save manager.
  VoiceDrive announced;
  if (!voice.code.empty()) {
    // The records are given away here and not used again below. Start then hooks the announcer
    // into the session, which has to happen before the replay delivers its first fix.
    announced.SetRecords(std::move(records));
    if (!announced.Start(session, voice, error)) {
      std::cerr << "drivelog: " << error << "\n";
      return 1;
    }
  }
  std::cout << "drive: " << track.fixes.size() << " fixes from " << nmea << "\n"
            << "destination: " << destination << "\n";
  DriveReplay replay;
  // A failed replay does not return at once: what was announced and logged up to then is still
  // written out.
  bool ok = replay.Run(session, track, detour ? &chosen : nullptr);
  std::string written, summary;
  // The test of the code comes first because Finish relies on what Start built, and without a
  // language Start was not called.
  if (!voice.code.empty() && !announced.Finish(session, written, summary, error)) {
    std::cerr << "drivelog: " << error << "\n";
    ok = false;
  }
  // Finish sets the base name before its last checks, so the files are named here even when it
  // reports that the last announcement did not play out.
  if (!written.empty()) std::cerr << "drivelog: announcements in " << written << ".wav and " << written << ".log\n";
  // Comes after Finish, which still takes the announcer off the session as its position input.
  session.Stop();
  // The log holds the map's names as device text; it becomes UTF-8 here, as it leaves.
  std::ostringstream log;
  if (detour) log << "detour: " << chosen << "\n";
  // The raw form prints three blocks one after the other, steps, notices and reroutes, not merged
  // by time.
  if (raw) {
    for (const DriveStep& s : session.Steps()) log << s << "\n";
    for (const DriveNotice& n : session.Notices()) log << n << "\n";
    for (const DriveReroute& r : session.Reroutes()) log << r << "\n";
  } else {
    DriveLog::Write(log, session.Steps(), session.Notices(), session.Reroutes());
  }
  if (timing) DriveLog::WriteTiming(log, session.Steps(), session.Notices());
  std::cout << TerminalTextFromDevice(log.str());
  if (!summary.empty()) std::cout << summary << "\n";
  if (!ok) std::cerr << "drivelog: " << TerminalTextFromDevice(replay.Error()) << "\n";
  // Also 1 when only the announcements failed, although the log was printed in full.
  return ok ? 0 : 1;
}
