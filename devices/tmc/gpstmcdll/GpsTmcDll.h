// Our RDS-TMC receiver library behind the name "gpstmc.dll": a simulated FM tuner with a list of
// stations, each with its TMC and RDS health and its station name. It exports the 14 GpsTmc_*
// entry points and posts its notices to the window given to GpsTmc_InitV4. Every tuner command,
// re-initialisation and parameter is logged (and written to "<scenario>.log" beside the scenario
// file in the device root).
//
// At initialisation a thread plays the scenario file that the device configuration names
// ("gpstmc scenario = tmc.scn"), one step a line ("#" starts a comment):
//   station <f> <tmc health> <rds health> [name]   a station of the list (f in 100 kHz)
//   ready | lost                                    the tuner is ready | the station was lost
//   tune <f>                                        the tuner moves to f (tuning progress)
//   name <text> | provider <text>                   the station's name | the service provider's
//                                                   (at most 9 characters; a full one has no
//                                                   terminator)
//   health <tmc> <rds>                              the current station's health values
//   tmc <field>=<value> ...                         a TMC message (fields below)
//   cancel <location> | devchange <w>               a cancellation | a device change notice
//   wait <ms>                                       a pause (on the platform clock)
// TMC fields: ltc, ltn, loc, ext, dir, letter (0 to 2), dur, kind (0 to 2), aux, notice (4 or 5),
// events=<code>:<quantifier>[,...] (at most 5), start=<month>-<day>-<hour>:<minute>, stop=(same).
// Seeks move to the next station of the list in their direction, around the band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/tmc/GpsTmcMessage.h"
#include "platform/Types.h"

// Registers the module under "gpstmc.dll"; the device list still decides whether a device
// carries it.
void RegisterGpsTmcDll();

// The tuner's state, for tests that drive the library directly.
namespace gpstmcdll {

struct Station {
  std::uint32_t frequency = 0;
  std::uint16_t tmcHealth = 0;
  std::int32_t rdsHealth = 0;
  std::u16string name;
};

// Back to an empty tuner: no stations, frequency 0, health 0, empty names, empty log.
void Reset();
void SetStations(const std::vector<Station>& stations);
// Moves the tuner without a notice; the health comes from the station there (0 without one).
void SetFrequency(std::uint32_t frequency);
std::uint32_t GetFrequency();
void SetHealth(std::uint16_t tmcHealth, std::int32_t rdsHealth);
void SetStationName(const std::u16string& name);
// At most 9 units are kept.
void SetProvider(const std::u16string& name);
// Stores a message for GpsTmc_ReadTmcData; the answer is its id (the notice's lParam).
ce::LPARAM AddMessage(const GpsTmcMessage& message);
// Posts a notice to the window of the last initialisation; false without one.
bool Post(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
// Lines like "ControlTuner 48 945", in order: the latest kKeptLogLines of them (a receiver that
// runs for days seeks and sets its parameters again and again; the log file keeps every line).
constexpr std::size_t kKeptLogLines = 256;
std::vector<std::string> GetLog();
// Parses a whole "station" line (comment already cut): the frequency, the two health values and
// the name after them (may be empty); false when a number is missing or malformed.
bool ParseStationLine(const std::string& line, Station& station);
// Parses the fields of a "tmc" line; false for an unknown field or a malformed value.
bool ParseTmcFields(const std::string& fields, GpsTmcMessage& message, int& notice);

}  // namespace gpstmcdll
