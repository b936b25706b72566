/*
 * Chooses one drawing operation from the observable's state: by status first, then for a manoeuvre
 * by kind and geometry. Paint holds the lock from its first read until the operation returns, so
 * what is drawn matches the state that selected it. The operations are empty here, and Paint
 * returns true even when the chosen one has not been overridden.
 */
#include "mapview/GpsStatusObserver.h"

#include "foundation/CriticalSection.h"
#include "mapview/GpsStatusObservable.h"

GpsStatusObserver::GpsStatusObserver() {
  colours[0].SetRgba(0, 0, 0, 255);
  colours[1].SetRgba(255, 255, 255, 255);
  colours[2].SetRgba(255, 255, 255, 255);
}

void GpsStatusObserver::PaintDestinationReached(GpsStatusObservable&) {}
void GpsStatusObserver::PaintRampRight(GpsStatusObservable&) {}
void GpsStatusObserver::PaintRampLeft(GpsStatusObservable&) {}
void GpsStatusObserver::PaintHoming(GpsStatusObservable&) {}
void GpsStatusObserver::PaintJunction(GpsStatusObservable&) {}
void GpsStatusObserver::PaintPreAnnounce(GpsStatusObservable&, int) {}
void GpsStatusObserver::PaintRoundaboutRight(GpsStatusObservable&) {}
void GpsStatusObserver::PaintRoundaboutLeft(GpsStatusObservable&) {}

bool GpsStatusObserver::Paint() {
  // Null when there is no source and also when the source is another type of observable.
  auto* status = dynamic_cast<GpsStatusObservable*>(GetSource());
  if (status == nullptr) return false;
  LockGuard guard(status->GetLock());
  using S = GpsStatusObservable;
  switch (status->GetStatus()) {
    case S::kManoeuvre:
      switch (status->GetKind()) {
        case S::kJunction:
          // Mask 257 is 1 + 256, bits 0 and 8. With exit leg 8 it is drawn as the straight
          // pre-announcement; a further leg 4 makes the mask 273 and leads to PaintJunction.
          if (status->GetLegMask() == S::kStraightLegMask && status->GetExitLeg() == S::kStraightExitLeg) {
            PaintPreAnnounce(*status, kStraight);
          } else {
            PaintJunction(*status);
          }
          return true;
        case S::kRoundaboutCounterClockwise:
          PaintRoundaboutRight(*status);
          return true;
        case S::kRoundaboutClockwise:
          PaintRoundaboutLeft(*status);
          return true;
        case S::kRampLayout:
          // The exit leg alone picks the side: 6 gives the right ramp, 5 the left.
          if (status->GetExitLeg() >= 6) {
            PaintRampRight(*status);
          } else {
            PaintRampLeft(*status);
          }
          return true;
        default:
          return false;
      }
    case S::kNoRoute:
      PaintHoming(*status);
      return true;
    case S::kDestinationReached:
      PaintDestinationReached(*status);
      return true;
    case S::kPreAnnouncement: {
      const std::uint8_t code = status->GetPreAnnouncementDirection();
      PaintPreAnnounce(*status, code == S::kDirectionRight ? kRight : code == S::kDirectionLeft ? kLeft : kStraight);
      return true;
    }
    // kNothing ends here, as does any unknown status.
    default:
      return false;
  }
}
