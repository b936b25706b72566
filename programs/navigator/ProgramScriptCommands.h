// The program's script commands for tests and people who want to see the map and guidance work
// without touching the screens:
//   route LAT LON [traffic]  asks the engine for a route to the point (calculated once a fix
//                            puts the vehicle on a road); with "traffic" the route uses traffic
//                            information and avoids jams on its own
//   drive FILE [+HH:MM]      replays an NMEA log into the position manager on the platform clock,
//                            its UTC times shifted
//   guidance FILE            appends one line of what the guidance snapshot reads now
//   tmc FILE                 appends one line of the RDS-TMC receiver's state, the TMC service's
//                            reports and the radio messages in the traffic store
//   await FILE TEXT [SECONDS] waits in real time (default at most 60 s) until the host file holds
//                            the text: a headless run's clock stands still meanwhile, so another
//                            program of the device can answer what this one did
//   play WAVE                plays a wave of the sound manager's audio folder as an
//                            announcement, as the prompter's phrases are played
//   notices FILE             from now on appends every notice the guidance posts for the voice
//                            output (ScriptNoticeLog.h)
//   target FILE              appends where the current leg of the route ends ("target=LAT,LON",
//                            "target=-" without one)
//   routelist FILE           appends the rows of the route list shown (guidanceui's route
//                            overview): a line "routelist=N" and one per row, "metres=M
//                            name=\"...\"" ("leg=L" for a leg's header), then "--"
//                            ("routelist=-" when no route list is shown)
// The commands run on the script thread. They reach the engine and the position manager only
// while the components hold them: the factory hands both in as it makes the components, and the
// position component takes them back (ending a drive) before the components go.
#pragma once

#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "programs/navigator/ScriptDrive.h"
#include "programs/navigator/ScriptNoticeLog.h"
#include "programs/navigator/ScriptTmcReadings.h"

class GuidanceInfo;
class NavEngine;
class NavigationComponent;
class PositionManager;
class RouteRequestManager;
class TmcComponent;

class ProgramScriptCommands {
 public:
  ProgramScriptCommands() = default;
  ~ProgramScriptCommands();
  ProgramScriptCommands(const ProgramScriptCommands&) = delete;
  ProgramScriptCommands& operator=(const ProgramScriptCommands&) = delete;

  // Registers route, drive and guidance with the script runner (platform/Script.h); false when a
  // name was taken. The registrations last as long as the process, so they keep the object.
  static bool Register(const std::shared_ptr<ProgramScriptCommands>& commands);

  // The components whose engine and position manager the commands use; null takes one back.
  void SetNavigation(NavigationComponent* navigation);
  void SetPositionManager(PositionManager* positions);
  void SetTmc(TmcComponent* tmc);
  // The listener the TMC service reports to for the "tmc" command.
  TmcInputListener* GetTmcListener() { return &tmcReadings_; }
  // Ends a drive and takes both back: called before the components are destroyed.
  void Detach();

  // The handlers (words as the script runner hands them: the name first).
  bool Route(const std::vector<std::string>& words, std::string& why);
  bool Drive(const std::vector<std::string>& words, std::string& why);
  bool Guidance(const std::vector<std::string>& words, std::string& why);
  bool Tmc(const std::vector<std::string>& words, std::string& why);
  // "mapview FILE": appends where the map screen shows the matched vehicle position (vehicle=x,y on
  // the screen, or "-"), the texts over the map (elements 44, 45, 49, 50, 54, 55, 56) and whether
  // the map shows its night colours (night=1).
  bool MapView(const std::vector<std::string>& words, std::string& why);
  // "clock FILE": appends the device's local time as the program reads it ("local=SECONDS", seconds
  // since 1970 of the local calendar time). Under the script's test clock the device clock is the
  // program's own, so only the program can tell what GPS time set it to.
  bool Clock(const std::vector<std::string>& words, std::string& why);
  bool Await(const std::vector<std::string>& words, std::string& why);
  bool Play(const std::vector<std::string>& words, std::string& why);
  bool Notices(const std::vector<std::string>& words, std::string& why);
  bool Target(const std::vector<std::string>& words, std::string& why);
  bool RouteList(const std::vector<std::string>& words, std::string& why);
  // "elements FILE FORM ID...": appends what the open form's elements show, "ID=\"text\"" for a
  // text and "ID=state" for an icon of states ("ID=-" when the form lacks it or it is hidden).
  bool Elements(const std::vector<std::string>& words, std::string& why);
  // "screentexts FILE [NAME]": appends "[NAME]", then one line per text the screen shows, every
  // visible element of the active form's screen with a text ("ELEMENT=\"text\""), and one for each
  // visible element whose skin names a text it does not show ("ELEMENT=<empty textid N>"), then a
  // line "--".
  bool ScreenTexts(const std::vector<std::string>& words, std::string& why);
  // "textfit FILE [NAME]": appends "[NAME]", then one line per text of the active form's screen
  // that is cut or covers another text (skin/TextFit.h), then a line "--".
  bool TextFit(const std::vector<std::string>& words, std::string& why);
  // "trafficahead METRES": a traffic message on the followed route's stretch that begins that far
  // ahead (the engine's segment source), relevant for a car; its id is kept for "trafficroute".
  bool TrafficAhead(const std::vector<std::string>& words, std::string& why);
  // "trafficroute FILE": appends the traffic options of the request that guides (use=0/1
  // jam-mode=N) and, for the message "trafficahead" placed, whether it lies on the route, a new
  // route was asked for it, it is to be avoided and it is the next relevant message on the route
  // ("message=-" once it is gone).
  bool TrafficRoute(const std::vector<std::string>& words, std::string& why);

  // One line of the snapshot (without line feed): the last fix's UTC time and date-valid flag,
  // guidance-active, on-route, manoeuvre distance, next street, remaining distance of the leg,
  // the route request's state and step, whether the destination was reached, the last fix's
  // latitude and longitude, the followed route's id, the follower's state, the next manoeuvre's
  // segment index and the road shown. The caller holds the snapshot's lock.
  static std::string GuidanceLine(GuidanceInfo& info, const PositionRecord& lastFix, int requestSlot);

 private:
  // Under the lock; null while the navigation engine is not running (GuidanceInfoLocked and
  // RequestsLocked then say so in why).
  NavEngine* EngineLocked();
  GuidanceInfo* GuidanceInfoLocked(std::string& why);
  RouteRequestManager* RequestsLocked(std::string& why);

  // Under the lock: the position manager, once the program has made it; false once the program
  // is going and no position manager comes any more.
  bool WaitForPositionsLocked(std::unique_lock<std::mutex>& hold);

  std::mutex lock_;
  // Told when the position manager comes or the program takes the commands' reach back.
  std::condition_variable positionsChanged_;
  // Under the lock.
  NavigationComponent* navigation_ = nullptr;
  PositionManager* positions_ = nullptr;
  bool detached_ = false;
  ScriptDrive drive_;
  TmcComponent* tmc_ = nullptr;
  ScriptTmcReadings tmcReadings_;
  ScriptNoticeLog notices_;
  std::int32_t placedMessage_ = 0;  // "trafficahead"'s message; 0: none
};
