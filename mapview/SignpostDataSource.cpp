/*
 * Translates guidance updates into the sign record and the current-road record. Each update takes
 * the observable's lock, fills both records according to whether a route is active, and notifies
 * the observers before the lock is released. Attaching and detaching go through the binding, which
 * the destructor empties while the observable still exists.
 */
#include "mapview/SignpostDataSource.h"

#include <cstring>
#include <string>

#include "foundation/CriticalSection.h"
#include "foundation/TextFunctions.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"

namespace {

// The next-street text when it names the same road as the record (the snapshot's text keeps the
// map's spelling), else the record's name.
std::string ChooseName(const GuidanceInfo& info, const SignpostRecord& record) {
  const char* name = record.GetText(SignpostRecord::kName);
  const char* street = screen_readings::GetNextStreetText(info);
  if (name != nullptr && CompareTextsNoCase(street, name) == 0) return street;
  return name != nullptr ? name : "";
}

}  // namespace

SignpostDataSource::~SignpostDataSource() { Attach(nullptr); }

void SignpostDataSource::Attach(GuidanceInfo* info) { source_.Bind(info); }

GuidanceInfo* SignpostDataSource::GetSource() { return source_.Get(); }

// Returns a pointer into name, so the result lives no longer than that text. "A8 Stuttgart" with
// number "A8" gives "Stuttgart"; "A8" alone gives null; without a number the name comes back
// whole.
const char* SignpostDataSource::StripRoadNumber(const char* name, const char* number) {
  if (name == nullptr || number == nullptr || *name == '\0' || *number == '\0') return name;
  const std::size_t numberLength = std::strlen(number);
  const std::size_t nameLength = std::strlen(name);
  if (numberLength > nameLength || CompareTextsNoCaseN(name, number, static_cast<int>(numberLength)) != 0) {
    return name;
  }
  // The separator after the number goes too, whatever it is.
  const char* rest = name + numberLength + (nameLength > numberLength ? 1 : 0);
  return *rest != '\0' ? rest : nullptr;
}

void SignpostDataSource::Update(GuidanceInfo* info, GuidanceChangeSet* changes) {
  using namespace screen_readings;
  if (info == nullptr) {
    // The snapshot is being destroyed: leaving it later would reach freed memory.
    if (changes == nullptr) source_.Forget();
    return;
  }
  LockGuard guard(observable_.GetLock());
  SignpostRecord& sign = observable_.GetSignRecord();
  SignpostRecord& current = observable_.GetCurrentRoadRecord();
  const std::int32_t country = GetCountryCode(*info);
  // The sign is put together in a scratch record. Filled directly, its name would change to the
  // raw text and back to the stripped one, and so mark the record changed at every update.
  SignpostRecord road;
  // Off a route the driven road moves to the sign and the current-road record is emptied down to
  // its country. The sign text of the scratch record stays empty, which removes an earlier
  // direction.
  if (!IsRouteActive(*info)) {
    current.SetCountry(country);
    current.SetText(SignpostRecord::kSignText, nullptr);
    current.SetText(SignpostRecord::kDisplayNumber, nullptr);
    current.SetText(SignpostRecord::kNumber, nullptr);
    current.SetClass(0);
    current.SetText(SignpostRecord::kName, nullptr);
    road.FillFromItems(GetCurrentRoadNameItems(*info), GetCurrentRoadNumberItems(*info));
  } else {
    road.FillFromItems(GetNextRoadNameItems(*info), GetNextRoadNumberItems(*info));
    road.SetText(SignpostRecord::kSignText, GetDirectionText(*info));
  }
  road.SetCountry(country);
  const std::string name = ChooseName(*info, road);
  // SetText copies, so the stripped pointer into the local name need not outlive this call.
  road.SetText(SignpostRecord::kName, StripRoadNumber(name.c_str(), road.GetText(SignpostRecord::kNumber)));
  sign.Assign(road);
  if (IsRouteActive(*info)) {
    current.SetText(SignpostRecord::kSignText, nullptr);
    current.SetCountry(country);
    // Filled in place, since the name is stored as it comes, with no stripping step that would
    // raise a false change.
    current.FillFromItems(GetCurrentRoadNameItems(*info), GetCurrentRoadNumberItems(*info));
  }
  observable_.NotifyObservers();
}
