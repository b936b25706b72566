// The traffic source of segment feeds: messages that name road links directly. It asks its link
// resolvers (the engine's components that know links) for the blocks of the links it places. The
// feed itself comes with the traffic subsystem; until then the source delivers nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IdList.h"
#include "traffic/sources/TrafficSource.h"

class LockFactory;
class Lockable;

// A component that knows road links: the block of a link, and the blocks along the followed route.
class TrafficLinkResolver {
 public:
  virtual ~TrafficLinkResolver() = default;
  // Block ids of the links along the route from the vehicle on (consecutive repeats dropped);
  // false when there is no route.
  virtual bool CollectBlocksAhead(IdList* blocks) = 0;
  // The block id of a link.
  virtual std::uint32_t GetBlockId(std::uint32_t link) = 0;
};

class SegmentTrafficSource : public TrafficSource {
 public:
  static constexpr std::int32_t kSourceId = 64;
  static constexpr std::int32_t kCode = 103;

  SegmentTrafficSource(std::int32_t sourceId, std::int32_t code, TrafficSourceManager* manager,
                       LockFactory* lockFactory);
  ~SegmentTrafficSource() override;

  // Not owned; null is ignored.
  void AddLinkResolver(TrafficLinkResolver* resolver);
  const std::vector<TrafficLinkResolver*>& GetLinkResolvers() const { return resolvers_; }

 private:
  std::unique_ptr<Lockable> lock_;
  std::vector<TrafficLinkResolver*> resolvers_;
};
