/*
 * Feeds two displays from one kept fix: the texts by way of the status record, and the compass by
 * way of heading_. OnPosition stores the fix in fix_ under lock_ and posts a redraw; OnCallback
 * then runs FillStatus, which copies fix_ into the record, and UpdateTexts, which writes the
 * record to the elements. The state table takes part through OnSlotChanged, whose posted message
 * turns the kept fix into a lost one. OnLoad has to read colours and format texts from the
 * elements before the first UpdateTexts overwrites them. Where both locks are needed, lock_ is
 * taken before the record's lock.
 */
#include "devices/gpsscreens/GPSView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "devices/gpsscreens/GpsStatusRecord.h"
#include "foundation/CalendarTime.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/CompassPrimitiveElement.h"
#include "skin/NStateIcon.h"
#include "skin/PropertyValues.h"
#include "skin/SkinContainer.h"
#include "skin/SkinTextFormat.h"

namespace {

// The elements of the form, by id.
constexpr int kLongitude = 111, kLatitude = 112, kUtc = 110, kSpeed = 113, kCourse = 114, kFixStatus = 115;
constexpr int kLocalTime = 10176, kLocalTimeLabel = 10177, kHdop = 10175, kHdopLabel = 10174;
constexpr int kSignalIcon = 10009, kSatellitesShown = 10011, kSatellites = 10010;
constexpr int kAltitude = 10007, kAltitudeLabel = 10150;
constexpr int kCompass = 10283, kCompassOld = 10006;
// The table's top values that say the receiver has not delivered yet.
constexpr std::uint16_t kNoFixYet = 30, kNoFixYetOther = 31;
constexpr int kStatusSlot = 2;
constexpr std::size_t kSpeedFormatChars = 255, kAltitudeFormatChars = 127;
constexpr const char* kNoValue = "----";

// Output beyond 63 characters is cut off by snprintf, never written past the buffer.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The format has to take three ints, in the order hour, minute, second.
std::string Clock(const char* format, const CalendarTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(t.hour), static_cast<int>(t.minute), static_cast<int>(t.second));
  return text;
}

// The fix's UTC time of day on the device's local clock, as the status bar's clock reads. The
// device sets that clock from GPS time in the user's zone, so the zone's offset is what the local
// clock is ahead of the fix, in quarters of an hour (the fix is a second or two old).
std::string LocalClock(const char* format, const CalendarTime& utc) {
  // Example: a fix at 22:59:58 UTC and a local clock at 01:00:00 differ by -79198 s, which becomes
  // 7202 s. That is 8.002 quarters, so the offset is 7200 s, and 82798 + 7200 wraps past midnight
  // to 3598 s, shown as 00:59:58.
  constexpr int kDaySeconds = 24 * 3600;
  constexpr int kQuarter = 15 * 60;
  CalendarTime now;
  now.SetToLocalNow();
  int ahead = (now.hour * 3600 + now.minute * 60 + now.second) - (utc.hour * 3600 + utc.minute * 60 + utc.second);
  ahead = ((ahead % kDaySeconds) + kDaySeconds) % kDaySeconds;  // a time of day: behind is ahead a day less
  // Rounding to the nearest quarter absorbs the age of the fix. A clock 2 s behind the fix gives
  // 86398 s, which rounds to 96 quarters, a full day, and the modulo below makes that no offset at
  // all.
  const int offset = static_cast<int>(std::lround(static_cast<double>(ahead) / kQuarter)) * kQuarter;
  const int seconds = ((utc.hour * 3600 + utc.minute * 60 + utc.second + offset) % kDaySeconds + kDaySeconds) % kDaySeconds;
  CalendarTime local = utc;
  local.hour = static_cast<std::int16_t>(seconds / 3600);
  local.minute = static_cast<std::int16_t>(seconds / 60 % 60);
  local.second = static_cast<std::int16_t>(seconds % 60);
  return Clock(format, local);
}

std::string Format(const std::string& format, SkinFormatArguments arguments) {
  char out[512];
  FormatSkinText(out, sizeof out, format.c_str(), arguments);
  return out;
}

const char* SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

// The two compass classes are tried in turn because each has its own GetObserver. A null element
// fails both casts, so callers may pass one and get null back.
AttachableObserver* CompassObserver(SkinElement* element) {
  if (auto* bitmap = dynamic_cast<CompassBitmapElement*>(element)) return &bitmap->GetObserver();
  if (auto* primitive = dynamic_cast<CompassPrimitiveElement*>(element)) return &primitive->GetObserver();
  return nullptr;
}

}  // namespace

GPSView::GPSView(PositionManager* positions, GpsStatusRecord* status, PriorityStateTable* table)
    : positions_(positions), status_(status), table_(table) {}

GPSView::~GPSView() {
  if (open_) OnUnload();
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

// With 5 states a quality of 60 gives 300 / 100 - 1 = 2 and 100 gives 4, the last state; 10 gives
// -1, which is raised to 0. Without a valid quality 7 satellites are lowered to 4. The early
// return for no states matters because std::clamp needs an upper bound that is not below the lower
// one.
int GPSView::SignalState(int states, bool qualityValid, int quality, int satellites) {
  if (states <= 0) return 0;
  const int state = qualityValid ? states * quality / 100 - 1 : satellites;
  // Replayed tracks give satellite counts beyond the icon's states: the last state stands for them.
  return std::clamp(state, 0, states - 1);
}

// A manager given through SetUnitManager takes precedence over the shared instance. Callers check
// the result for null.
UnitManager* GPSView::Units() const { return units_ != nullptr ? units_ : UnitManager::Instance(); }

SkinElement* GPSView::Find(int id) const { return root_ != nullptr ? root_->FindChildById(id) : nullptr; }

// An element the skin lacks is skipped without error, so a skin may leave out any of the texts. A
// null colour leaves the element's colour as it is.
void GPSView::SetText(int id, const std::string& text, const Colour* colour) {
  SkinElement* element = Find(id);
  if (element == nullptr) return;
  if (colour != nullptr) element->SetTextColour(*colour);
  element->SetText(text.c_str(), true);
}

void GPSView::ShowElement(int id, bool shown) {
  SkinElement* element = Find(id);
  if (element == nullptr) return;
  if (shown) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void GPSView::OnLoad() {
  ScreenForm::OnLoad();
  root_ = dynamic_cast<SkinContainer*>(GetRootContainer());
  if (root_ != nullptr) {
    Colour invalid;
    // A missing property or one that does not parse leaves invalidColour_ unchanged, because the
    // parse goes into a local first.
    if (const char* text = root_->GetProperty("FgColorByInvalidGPS"); text != nullptr && ParseColor(text, invalid)) {
      invalidColour_ = invalid;
    }
    // The skin's own colour is sampled here, before UpdateTexts can paint the coordinates in the
    // invalid colour. Longitude is asked only when there is no latitude element.
    if (SkinElement* latitude = Find(kLatitude)) {
      normalColour_ = latitude->GetTextColour();
    } else if (SkinElement* longitude = Find(kLongitude)) {
      normalColour_ = longitude->GetTextColour();
    }
    // The skin's texts of the speed and altitude elements serve as format strings. They must be
    // saved now, since the first SetText replaces them with a finished value. A missing element
    // gives an empty format.
    const auto keep = [this](int id, std::size_t chars) {
      SkinElement* element = Find(id);
      const char* text = element != nullptr ? element->GetText() : nullptr;
      return text != nullptr ? std::string(text).substr(0, chars) : std::string();
    };
    speedFormat_ = keep(kSpeed, kSpeedFormatChars);
    altitudeFormat_ = keep(kAltitude, kAltitudeFormatChars);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Cleared before AddListener, so that a fix told between the registration and the second
    // locked block below is noticed and kept.
    fixSinceOpening_ = false;
  }
  if (positions_ != nullptr) positions_->AddListener(this);
  if (table_ != nullptr) table_->AddObserver(this);
  // Both are asked without the view's lock: the manager tells its listeners under its own lock,
  // and this view's listener takes the view's lock.
  const PositionRecord current = positions_ != nullptr ? positions_->GetCurrentPosition() : PositionRecord();
  const std::uint16_t top = table_ != nullptr ? table_->GetTopValue(this) : 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A fix told meanwhile is newer than the one asked for.
    if (positions_ != nullptr && !fixSinceOpening_) fix_ = current;
    // The table has the last word on the status: this also marks a fix told meanwhile as lost,
    // while its other values stay.
    if (table_ != nullptr && (top == kNoFixYet || top == kNoFixYetOther)) fix_.fixStatus = PositionRecord::kNoFix;
  }
  SkinElement* compass = Find(kCompass);
  if (compass == nullptr) compass = Find(kCompassOld);
  // The result is null when there is no compass element or it is of neither known class; the
  // screen then works without a compass. A non-null observer implies a non-null element, which the
  // Invalidate below relies on.
  compass_ = CompassObserver(compass);
  if (compass_ != nullptr) {
    heading_.GetHeading().Attach(compass_);
    PlaceCompass();
    // Its first paint came before it had the heading to draw.
    compass->Invalidate();
  }
  // Until this is set OnCallback ignores queued redraws; the two calls below therefore do the
  // first fill themselves.
  open_ = true;
  FillStatus();
  UpdateTexts();
}

void GPSView::PlaceCompass() {
  PositionRecord fix;
  {
    // The fix is copied out so that heading_ is worked without the lock held.
    std::lock_guard<std::mutex> hold(lock_);
    fix = fix_;
  }
  // The kept fix sets the course to turn to; the compass starts there instead of turning to it
  // from where it stood before (north when first shown).
  heading_.OnPosition(fix);
  HeadingObservable& heading = heading_.GetHeading();
  heading.SetDisplayedHeading(heading.GetTargetHeading());
  heading.SetFixValid(fix.fixStatus == PositionRecord::kValidFix);
}

void GPSView::OnUnload() {
  open_ = false;
  // Both sources are removed before the queue is emptied, so that neither can post another redraw
  // after the cancel.
  if (positions_ != nullptr) positions_->RemoveListener(this);
  if (table_ != nullptr) table_->RemoveObserver(this);
  // The observer belongs to a skin element, so it has to be detached while the form is still open.
  if (compass_ != nullptr) heading_.GetHeading().Detach(compass_);
  compass_ = nullptr;
  // The redraws still queued would reach a closed form.
  MainThreadInvoker::Instance()->CancelForTarget(this);
  root_ = nullptr;
  ScreenForm::OnUnload();
}

void GPSView::OnPosition(const PositionRecord& record) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    fix_ = record;
    fixSinceOpening_ = true;
  }
  heading_.OnPosition(record);
  // The message carries no data: the callback reads fix_, so if several redraws are queued each
  // shows the newest fix.
  MainThreadInvoker::Instance()->Post(this, kRedraw, 0, 0, nullptr);
}

// This runs under the table's lock, so it only posts and leaves the change of fix_ to OnCallback,
// which takes lock_ without the table's lock around it.
void GPSView::OnSlotChanged(int slot) {
  if (slot == kStatusSlot) MainThreadInvoker::Instance()->Post(this, kStatusLost, 0, 0, nullptr);
}

void GPSView::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (!open_) return;
  if (code == kStatusLost) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The loss is written into the kept fix and not just into the texts, so that later redraws
      // show it too, until OnPosition stores a new fix.
      fix_.fixStatus = PositionRecord::kNoFix;
    }
    FillStatus();
  } else {
    FillStatus();
  }
  UpdateTexts();
}

void GPSView::FillStatus() {
  if (status_ == nullptr) return;
  // Fill takes the record's lock inside this one. Both are released on return, which UpdateTexts
  // depends on: it locks the same two mutexes, and they are not recursive.
  std::lock_guard<std::mutex> hold(lock_);
  status_->Fill(fix_);
}

void GPSView::UpdateTexts() {
  if (status_ == nullptr || root_ == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Same order as in FillStatus, lock_ first; the reverse order in one of them could deadlock.
  std::lock_guard<std::mutex> record(status_->lock);
  const GpsStatusRecord& s = *status_;
  auto* icon = dynamic_cast<NStateIcon*>(Find(kSignalIcon));
  const bool valid = s.fixStatus == PositionRecord::kValidFix;
  const bool hourSet = s.utc.hour >= 0;
  if (valid) {
    SetText(kLatitude, s.latitudeValid ? Printf("%.6f\xB0", s.latitude) : kNoValue,
            s.latitudeValid ? &normalColour_ : &invalidColour_);
    SetText(kLongitude, s.longitudeValid ? Printf("%.6f\xB0", s.longitude) : kNoValue,
            s.longitudeValid ? &normalColour_ : &invalidColour_);
    UnitManager* units = Units();
    const bool miles = units != nullptr && units->GetUnitMode() == 1;
    std::string number = kNoValue;
    if (s.speedValid) {
      const double speed = miles ? UnitManager::KmToMiles(s.speed) : s.speed;
      // Rounds to the nearest whole number after the unit conversion: 87.4 is shown as 87 and 87.5
      // as 88. An invalid speed keeps the dashes but still gets its unit.
      number = std::to_string(static_cast<int>(std::floor(speed + 0.5)));
    }
    const char* speedUnit = units != nullptr ? units->GetSpeedUnit(units->GetUnitMode()) : "";
    SetText(kSpeed, Format(speedFormat_, {number.c_str(), speedUnit != nullptr ? speedUnit : ""}));
    ShowElement(kSpeed, true);
    SetText(kCourse, s.courseValid ? Printf("%.2f\xB0", s.course) : kUnknown);
    SetText(kUtc, hourSet ? Clock("%.2d:%.2d:%.2d", s.utc) : kUnknown);
    ShowElement(kUtc, true);
    // Without a time of day this text has no meaning, but the element and its label are then
    // hidden by the two lines below.
    SetText(kLocalTime, LocalClock("%2d:%.2d:%.2d", s.utc));
    ShowElement(kLocalTime, hourSet);
    ShowElement(kLocalTimeLabel, hourSet);
    if (s.altitudeValid) {
      const char* unit = units != nullptr ? units->GetShortUnitSymbol() : "";
      // An altitude of 487 is shown as 485. The temporary string behind c_str() lives until the
      // end of the whole statement, so it outlasts the Format call.
      SetText(kAltitude, Format(altitudeFormat_, {std::to_string(ShownAltitude(s.altitude)).c_str(), unit != nullptr ? unit : ""}));
    }
    ShowElement(kAltitude, s.altitudeValid);
    ShowElement(kAltitudeLabel, s.altitudeValid);
    if (s.hdopValid) SetText(kHdop, Printf("%.1f", s.hdop));
    ShowElement(kHdop, s.hdopValid);
    ShowElement(kHdopLabel, s.hdopValid);
    if (icon != nullptr) {
      icon->SetState(SignalState(icon->GetStateCount(), s.signalQualityValid, s.signalQuality, s.satellites), true);
      // Without a valid quality the icon still gets its state from the satellite count, but both
      // elements keep the visibility they had.
      if (s.signalQualityValid) {
        icon->Show(true);
        ShowElement(kSatellitesShown, true);
      }
    } else {
      ShowElement(kSatellitesShown, false);
    }
  } else {
    // Fill leaves the last coordinates in the record when a fix is lost, so they are still shown,
    // in the invalid colour. Before the first valid fix they are the initial 0.000000.
    SetText(kLatitude, Printf("%.6f\xB0", s.latitude), &invalidColour_);
    SetText(kLongitude, Printf("%.6f\xB0", s.longitude), &invalidColour_);
    if (icon != nullptr) {
      icon->SetState(0, true);
      if (s.satellitesSeen) {
        icon->Show(true);
      } else {
        icon->Hide(true);
      }
    }
    ShowElement(kSatellitesShown, s.satellitesSeen);
    for (int id : {kSpeed, kUtc, kAltitude, kAltitudeLabel, kHdop, kHdopLabel, kLocalTime, kLocalTimeLabel}) ShowElement(id, false);
  }
  const char* status = kUnknown;
  switch (s.fixStatus) {
    case PositionRecord::kNoFix:
      // A skin without the signal icon gets the lower-grade text for a missing fix as well.
      status = SkinText(icon != nullptr ? kNoFixText : kLowerFixText);
      break;
    case PositionRecord::kLowerGradeFix:
      status = SkinText(kLowerFixText);
      break;
    case PositionRecord::kValidFix:
      status = SkinText(kValidFixText);
      break;
    default:
      break;
  }
  // A text the skin lacks clears the element, while a status outside the three cases shows the
  // question marks.
  SetText(kFixStatus, status != nullptr ? status : "");
  if (s.satellitesSeen) {
    const char* format = SkinText(kSatellitesText);
    // After a fix loss the line stays, because satellitesSeen is sticky, and reads 0 in the
    // invalid colour.
    const int count = s.satellitesValid ? s.satellites : 0;
    SetText(kSatellites, format != nullptr ? Format(format, {count}) : std::to_string(count),
            s.satellitesValid ? &normalColour_ : &invalidColour_);
    ShowElement(kSatellites, true);
  } else {
    ShowElement(kSatellites, false);
  }
}
