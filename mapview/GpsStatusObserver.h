// An element that draws the manoeuvre status: it attaches to the status observable, is told of
// changes (its Update only posts itself a repaint) and, when it paints, lets Paint choose the one
// drawing operation that fits the observable's state. The drawing operations do nothing here;
// each kind of icon or lane display implements those it draws.
#pragma once

#include "foundation/AttachableObserver.h"
#include "foundation/Colour.h"

class GpsStatusObservable;

class GpsStatusObserver : public AttachableObserver {
 public:
  // Pre-announcement directions.
  static constexpr int kLeft = 0;
  static constexpr int kRight = 1;
  static constexpr int kStraight = 2;

  GpsStatusObserver();
  ~GpsStatusObserver() override = default;

  // Every operation runs with the observable's lock held.
  virtual void PaintDestinationReached(GpsStatusObservable& status);
  virtual void PaintRampRight(GpsStatusObservable& status);
  virtual void PaintRampLeft(GpsStatusObservable& status);
  virtual void PaintHoming(GpsStatusObservable& status);
  virtual void PaintJunction(GpsStatusObservable& status);
  virtual void PaintPreAnnounce(GpsStatusObservable& status, int direction);
  virtual void PaintRoundaboutRight(GpsStatusObservable& status);
  virtual void PaintRoundaboutLeft(GpsStatusObservable& status);
  // Under the observable's lock, the drawing operation for its state; false when the observer is
  // detached or the state draws nothing.
  virtual bool Paint();

  // Colours the elements may use: arrow, street and a third one.
  Colour colours[3];
};
