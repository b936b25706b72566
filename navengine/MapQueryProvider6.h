// The traffic layer (registry id 6): a symbol for every traffic message of the engine's traffic
// store that has a map position in the view, drawn synchronously in pass 16 at level code 20. The
// host's traffic event type catalogue decides each message's symbol and the scales at which it is
// shown. It listens to the guidance snapshot, which delivers the traffic store, and marks itself
// changed when an update brings changed traffic messages.
//
// Locks: the traffic store's lock is the snapshot's lock, and snapshot listeners are called with it
// held, so the provider always takes the snapshot's lock (store first) before its own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/Observer.h"

class GuidanceInfo;
class LockFactory;
class Lockable;
class TtiEventCatalog;

class MapQueryProvider6 : public MapQueryProvider {
 public:
  static constexpr std::uint32_t kId = 6;
  static constexpr std::uint16_t kLevelCode = 20;

  MapQueryProvider6(LockFactory* lockFactory, TtiEventCatalog* catalog);
  ~MapQueryProvider6() override;

  // The snapshot whose traffic store is drawn; the provider becomes its listener (null: none).
  void SetGuidanceInfo(GuidanceInfo* guidance);
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }
  Observer* GetGuidanceListener() { return &guidanceEvents_; }

  void Activate() override;
  // Leaves the snapshot's listeners and forgets it; state 0.
  void Deactivate() override;
  int QueryType16(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                  LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

  // The heading of a message's symbol from the direction of its location (counter-clockwise from
  // east): compass degrees 0-360, -1 without a direction.
  static std::int16_t SymbolHeading(int direction);

 private:
  class GuidanceEvents : public Observer {
   public:
    explicit GuidanceEvents(MapQueryProvider6* owner) : owner_(owner) {}
    void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;

   private:
    MapQueryProvider6* owner_;
  };

  // Whether some event type is shown at the scale, and the range of the same answer.
  bool Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale);

  GuidanceEvents guidanceEvents_{this};
  LockFactory* lockFactory_;
  TtiEventCatalog* catalog_;
  GuidanceInfo* guidance_ = nullptr;
  std::unique_ptr<Lockable> lock_;
  std::uint16_t scale_ = 0;
  IntRect rect_;
};
