// Action target "NavigationMenu": the guidance commands of the skin's buttons. It brings the
// guidance screens up on one of their views (the guidance menus, the route overview, the traffic
// list and details, the GPS status), steps back, asks for a route update or a recalculation around
// the selected traffic message, and stops guidance. Unknown texts and no text are not handled.
//
// The traffic commands read the snapshot's traffic store and requests under the snapshot's lock
// and call into the screens only after releasing it. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "foundation/ActionTarget.h"

class DestinationController;
class IScreenManager;
class NavigationMenu;
class RouteRequestManager;

class GuidanceCommandHandler : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "NavigationMenu";

  // What the commands do to the snapshot's requests: by default the screens' cancel (of the
  // request being calculated) and stop (of the guidance along the followed route).
  struct RequestOperations {
    std::function<void(RouteRequestManager&)> cancel;
    std::function<void(RouteRequestManager&)> stop;
  };

  GuidanceCommandHandler();

  void SetNavigationMenu(NavigationMenu* unit) { navigationMenu_ = unit; }
  void SetScreenManager(IScreenManager* screens) { screenManager_ = screens; }
  void SetDestinationUnit(DestinationController* destination) { destinationUnit_ = destination; }
  void SetRequestOperations(RequestOperations operations) { requests_ = std::move(operations); }

  bool OnAction(const char* action, SkinElement*) override { return OnCommand(action) != 0; }
  // 1 handled, 0 not.
  int OnCommand(const char* action);

 private:
  void BringUp();
  void StepBack();
  void ShowTrafficDetail();
  void ShowTrafficWarning();
  void CalculateAlternativeRoute();
  void StopGuidance();

  NavigationMenu* navigationMenu_ = nullptr;
  IScreenManager* screenManager_ = nullptr;
  DestinationController* destinationUnit_ = nullptr;
  RequestOperations requests_;
};
