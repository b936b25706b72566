// The base of the elements that draw the manoeuvre status: a skin element that observes the
// status observable. The element factory hands it the observable before Create; Create attaches
// it, Destroy and the destructor detach it. Told of a change on the notifying thread, it only
// posts itself a repaint, which invalidates it on the user-interface thread.
#pragma once

#include "mapview/GpsStatusObserver.h"
#include "skin/SkinElement.h"

class GpsStatusObservable;

class StatusElement : public SkinElement, public GpsStatusObserver {
 public:
  explicit StatusElement(SkinNode* node) : SkinElement(node) {}
  ~StatusElement() override;

  // Set by the element factory before Create.
  void SetObservable(GpsStatusObservable* observable) { observable_ = observable; }

  int Create() override;
  void Destroy() override;
  void OnUserEvent(SEV_USER* event) override;
  // Posts one repaint; any thread.
  void Update() override;

 protected:
  GpsStatusObservable* GetObservable() const { return observable_; }

 private:
  GpsStatusObservable* observable_ = nullptr;
};
