// The information screen of an entry picked from a result list ("AmbiguityListEntryInfoArea"):
// the address line, distance and direction of the information screens, and the buttons that act
// on the entry: calculate (text 6071 for a stop of a tour, else 6070), route options, store (only
// when storing is allowed), dial (only with a dialer and a telephone number) and the alternative
// request (element 10102, enabled when another kind of request can serve the entry). A tour stop
// shows no distance or direction. An entry off the map shows "OffboardIcon". A destination found
// only in part (the street or the house number not on the map) says so where the administrative
// area would stand.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "destination/screens/RouteInfoScreen.h"

class PhoneDialer;

class DestinationInfoForm : public DestinationInfoBase {
 public:
  static constexpr int kAlternativeElement = 10102;
  static constexpr int kCalculateText = 6070;
  static constexpr int kAddStopText = 6071;
  // The dialer that can make a call now; null when there is none.
  using DialerLookup = std::function<PhoneDialer*()>;

  DestinationInfoForm(const DestinationRecord* destination, PositionManager* positions, bool storeAllowed);

  void SetAlternativeAvailable(bool available) { alternativeAvailable_ = available; }
  void SetTourElement(bool tourElement) { tourElement_ = tourElement; }
  bool IsTourElement() const { return tourElement_; }
  // What of the asked address was not found (empty: nothing is missing), and the same without
  // the missing name, shown where the whole notice does not fit.
  void SetNotice(std::string notice, std::string shortNotice) {
    notice_ = std::move(notice);
    shortNotice_ = std::move(shortNotice);
  }
  // The program core's dialer unless set.
  void SetDialerLookup(DialerLookup lookup) { dialers_ = std::move(lookup); }

  void OnLoad() override;
  void OnUnload() override;
  void Refresh() override;
  void UpdateDialButton();

 private:
  PhoneDialer* FindDialer() const;

  bool alternativeAvailable_ = false;
  bool tourElement_ = false;
  bool storeAllowed_ = false;
  DialerLookup dialers_;
  std::string notice_;
  std::string shortNotice_;
  SkinElement* offboardIcon_ = nullptr;
  SkinElement* calcRouteButton_ = nullptr;
  SkinElement* routeOptionsButton_ = nullptr;
  SkinElement* storeDestButton_ = nullptr;
  SkinElement* dialButton_ = nullptr;
};
