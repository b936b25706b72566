/*
 * Holds what the route components share: Reset puts the level count, cursor and widening flag in
 * their starting state, and Query sets kind, level and count but leaves point, area and block id
 * as they were.
 */
#include "routing/blocks/RouteComponentBase.h"

#include <ostream>

#include "routing/blocks/RoutingBlockRegistry.h"

void RouteComponentBase::Reset(const RouteOptions* /*options*/, bool widening) {
  // A component without a registry counts as having no levels.
  levelCount_ = registry_ != nullptr ? registry_->GetLevelCount() : 0;
  cursor = Cursor();
  widening_ = widening ? 1 : 0;
}

void RouteComponentBase::Query(std::int32_t queryKind, std::int32_t queryLevel, std::int32_t queryCount) {
  kind = queryKind;
  level = queryLevel;
  count = queryCount;
}

std::ostream& operator<<(std::ostream& os, const RouteComponentBase& c) {
  os << "RouteComponent{id=" << c.GetId() << " kind=" << c.kind << " level=" << c.level << " count=" << c.count;
  if (c.point != nullptr) os << " point=" << *c.point;
  if (c.area != nullptr) os << " area=" << *c.area;
  if (c.kind == RouteComponentBase::kBlockOfObject) os << " block=0x" << std::hex << c.blockId << std::dec;
  return os << " phase=" << c.cursor.phase << "}";
}
