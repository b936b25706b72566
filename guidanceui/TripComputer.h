// The trip computer: adds up the current trip from the fixes of the guidance updates (distance
// driven, top speed, start and last counted time) for the trip view.
//
// Only fixes faster than 15 km/h count, so that standing at lights neither stretches the trip by
// the receiver's wander nor ends it. Two hours without a counted fix (or a clock that went back)
// begin a new trip. A distance step needs two counted fixes that both carry a real position: a
// receiver without a position reports (0, 0), and a step from or to it would be a jump.
#pragma once

#include <cstdint>

#include "engine/GpsFix.h"

class TripInfoView;

class TripComputer {
 public:
  // The trip's sums; a start time of 0 means no trip.
  struct Trip {
    std::uint32_t startTime = 0;  // seconds since 1970, local time
    std::uint32_t lastTime = 0;   // of the last counted fix
    std::uint32_t distance = 0;   // metres
    std::int32_t maxSpeed = 0;    // km/h, whole numbers
    bool IsEmpty() const { return startTime == 0; }
  };

  static constexpr float kMinimumSpeed = 15.0f;           // km/h; a fix must be faster
  static constexpr std::uint32_t kNewTripAfter = 7200;    // seconds without a counted fix
  static constexpr double kLongestStep = 2000.0;          // metres; longer steps are jumps

  TripComputer() = default;
  virtual ~TripComputer() = default;

  // Counts one fix; the navigation unit calls it under its lock on the user-interface thread.
  virtual void OnPosition(const GpsFix& fix);
  // Empties the trip; the previous fix and the view stay.
  void Reset();

  // The open trip view, refreshed after each counted fix; null detaches it.
  void SetView(TripInfoView* view) { view_ = view; }
  TripInfoView* GetView() const { return view_; }

  const Trip& GetTrip() const { return trip_; }

  // Whether a fix carries a position a distance step may use.
  static bool HasPosition(const GpsFix& fix);
  // The local time in seconds since 1970.
  static std::uint32_t Now();

 private:
  Trip trip_;
  GpsFix previousFix_;
  TripInfoView* view_ = nullptr;
};
