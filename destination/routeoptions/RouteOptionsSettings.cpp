/*
 * Moves the route options between a RouteOptions record and the settings by walking one table. A
 * row holds a setting's name and default and two functions, one for each direction, so reading and
 * writing cover the same settings. Reading compares before it assigns, which lets it raise the
 * changed flag only for a real difference. Writing ignores that flag, stores the whole table and
 * adds one derived value in another section.
 */
#include "destination/routeoptions/RouteOptionsSettings.h"

#include <cstdint>

#include "app/SettingsAccess.h"
#include "routing/RouteOptions.h"

namespace {

constexpr const char16_t* kSection = u"RouteOptions";

// One value of the section: its name, its default, whether a new value marks the options changed,
// how a stored number becomes the option (true when the option changed) and how the option is
// stored.
struct RouteOptionValue {
  const char16_t* name;
  // Serves twice in a read: as the value's preset and as the default passed to ReadDword.
  std::uint32_t defaultValue;
  // False for the traffic information, its interval, the jam mode and the three map requests: a
  // new value is taken over but leaves options.changed alone.
  bool marksChanged;
  bool (*apply)(RouteOptions& options, std::uint32_t value);
  // Must undo apply: for DontUseFerries a stored 1 turns useFerries off, and useFerries off is
  // stored as 1 again.
  std::uint32_t (*store)(const RouteOptions& options);
};

// T is deduced from both arguments, so the new value needs exactly the field's type; that is why
// the table casts the stored numbers.
template <class T>
bool Replace(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// On/off rows take any nonzero number as 1, so a stored 5 is written back as 1. The interval is
// cut to 16 bits before it is compared: 66436 becomes 900. A further setting needs just one more
// row here.
const RouteOptionValue kValues[] = {
    {u"OmitTollRoads", 1, true, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useTollRoads, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useTollRoads ? 1 : 0; }},
    {u"UseCorridor", 1, true, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useCorridor, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useCorridor ? 1 : 0; }},
    {u"UseDynamicInfo", 1, false, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useTrafficInfo, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useTrafficInfo ? 1 : 0; }},
    {u"TTIUpdateTime", 0, false,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.trafficUpdateTime, static_cast<std::uint16_t>(v)); },
     [](const RouteOptions& o) -> std::uint32_t { return o.trafficUpdateTime; }},
    {u"RouteOptimation", 1, true,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.optimisation, static_cast<std::int32_t>(v)); },
     [](const RouteOptions& o) { return static_cast<std::uint32_t>(o.optimisation); }},
    {u"UseCorridorAbroad", 0, true,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.useCorridorAbroad, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useCorridorAbroad ? 1 : 0; }},
    {u"RequestStartRegionMap", 0, false,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.requestStartRegionMap, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.requestStartRegionMap ? 1 : 0; }},
    {u"RequestDestinationRegionMap", 0, false,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.requestDestinationRegionMap, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.requestDestinationRegionMap ? 1 : 0; }},
    {u"RequestOverviewMap", 0, false,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.requestOverviewMap, v != 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.requestOverviewMap ? 1 : 0; }},
    {u"DontUseFerries", 0, true, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useFerries, v == 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useFerries ? 0 : 1; }},
    {u"DontUseTunnels", 0, true, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useTunnels, v == 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useTunnels ? 0 : 1; }},
    {u"DontUseRoadClass0", 0, true, [](RouteOptions& o, std::uint32_t v) { return Replace(o.useRoadClass0, v == 0); },
     [](const RouteOptions& o) -> std::uint32_t { return o.useRoadClass0 ? 0 : 1; }},
    {u"NaviMode", 0, true,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.naviMode, static_cast<std::int32_t>(v)); },
     [](const RouteOptions& o) { return static_cast<std::uint32_t>(o.naviMode); }},
    {u"DynamicMode", 0, false,
     [](RouteOptions& o, std::uint32_t v) { return Replace(o.trafficJamAvoidanceMode, static_cast<std::int32_t>(v)); },
     [](const RouteOptions& o) { return static_cast<std::uint32_t>(o.trafficJamAvoidanceMode); }},
};

}  // namespace

void ReadRouteOptionsSettings(SettingsAccess& settings, RouteOptions& options) {
  for (const RouteOptionValue& entry : kValues) {
    std::uint32_t value = entry.defaultValue;
    settings.ReadDword(kSection, entry.name, value, entry.defaultValue);
    // apply has to stand on the left: with marksChanged first, the rows that hold false there
    // would never reach their option. The flag is only ever set here, not cleared, so an earlier
    // change survives.
    if (entry.apply(options, value) && entry.marksChanged) options.changed = true;
  }
}

void WriteRouteOptionsSettings(SettingsAccess& settings, const RouteOptions& options) {
  for (const RouteOptionValue& entry : kValues) settings.WriteDword(kSection, entry.name, entry.store(options));
  // The jam mode keeps its own stored value while traffic information is off, so the alert has to
  // test both.
  const bool alert = options.useTrafficInfo && options.trafficJamAvoidanceMode != 0;
  settings.WriteDword(u"CommonSettings", u"ShowTrafficAlert", alert ? 1 : 0);
}
