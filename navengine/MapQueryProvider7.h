// The route layer (registry id 7): the route line ahead of the vehicle for every leg still to
// drive, split into runs that carry what the render engine colours the route by and the next
// manoeuvres, and the symbols of the stop-overs and the destination. It draws synchronously from
// the routes that the routing manager's job access lends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MapQueryProvider.h"
#include "engine/Observer.h"
#include "routing/leg/LegRouteList.h"
#include "routing/RouteJobAccess.h"
#include "routing/RouteSourceClient.h"

class GuidanceInfo;
class LockFactory;
class Lockable;
class Route;

class MapQueryProvider7 : public MapQueryProvider, public RouteSourceClient {
 public:
  static constexpr std::uint32_t kId = 7;
  // Manoeuvres marked ahead: two, or three when one of them is a roundabout.
  static constexpr int kManoeuvresAhead = 2;
  static constexpr int kManoeuvresAheadRoundabout = 3;
  // Item keys: stop-overs 0 to 15 and the destination (also every leg end from 16 on).
  static constexpr std::uint32_t kStopoverKey = 0xFF000010;
  static constexpr std::uint32_t kDestinationKey = 0xFF000000;
  static constexpr int kStopoverKeys = 16;

  MapQueryProvider7(GuidanceInfo* guidance, LockFactory* lockFactory);
  ~MapQueryProvider7() override;

  // Listens to the guidance snapshot and takes the lock; state 1.
  void Activate() override;
  // Stops listening, lets go of the route source and deletes the lock; state 0.
  void Deactivate() override;
  // The routing manager's job access (null: none).
  void ReleaseClient(RouteJobAccess* source) override;

  int QueryType2(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  int QueryType32(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                  LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

  RouteHolder* GetRouteHolder() { return &routeEvents_; }
  RouteJobAccessListener* GetAccessListener() { return &sourceEvents_; }
  Observer* GetGuidanceListener() { return &guidanceEvents_; }

 private:
  class GuidanceEvents : public Observer {
   public:
    explicit GuidanceEvents(MapQueryProvider7* owner) : owner_(owner) {}
    void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;

   private:
    MapQueryProvider7* owner_;
  };
  // A route that is taken away or deleted must be drawn anew; the others change nothing drawn.
  class RouteEvents : public RouteHolder {
   public:
    explicit RouteEvents(MapQueryProvider7* owner) : owner_(owner) {}
    // The leg deletes the route once this returns: wait for a draw that holds it to end.
    void OnRouteRemoved(Route*) override {
      owner_->WaitForDraw();
      owner_->MarkChanged(false);
    }
    void OnRouteSuperseded(Route*) override {}
    void OnRouteComplete(Route*) override {}
    void OnRouteDeleted(Route*) override { owner_->MarkChanged(false); }

   private:
    MapQueryProvider7* owner_;
  };
  class SourceEvents : public RouteJobAccessListener {
   public:
    explicit SourceEvents(MapQueryProvider7* owner) : owner_(owner) {}
    void OnRouteAvailable(std::int32_t, int) override { owner_->MarkChanged(true); }
    void OnRouteEnded(std::int32_t, int) override { owner_->MarkChanged(true); }

   private:
    MapQueryProvider7* owner_;
  };

  // A manoeuvre segment marked on the route line.
  struct Upcoming {
    int segment;
    int kind;  // junction type
  };

  // Sets the pass-2 change flag, and the pass-8 flag with items.
  // Clears the pass's change flag and answers the current source, under the layer's lock.
  RouteJobAccess* TakeSource(int passType);
  void MarkChanged(bool items);
  // Appends the runs of one route ahead of the vehicle; false once an output list is full.
  bool DrawRoute(Route* route, const IntRect& rect, const LayerViewParams& view, LayerQueryOutput* output);
  static std::vector<Upcoming> CollectUpcoming(const Route& route);

  GuidanceInfo* guidance_;
  LockFactory* lockFactory_;
  std::unique_ptr<Lockable> lock_;
  // Held while a route taken from its leg is drawn (taken, drawn and given back under it).
  std::unique_ptr<Lockable> drawLock_;
  void WaitForDraw();
  RouteJobAccess* source_ = nullptr;
  GuidanceEvents guidanceEvents_{this};
  RouteEvents routeEvents_{this};
  SourceEvents sourceEvents_{this};
};
