// What an ordered search with a goal (the route's start link) must leave, against the labels of a
// search over every link: the goal's cheaper direction at its final cost, the other at its final
// cost too or beyond the margin within which the route assembly could prefer it (with turning round
// on the start link where the start has a heading), and the way from the cheaper direction to the
// seeds at the final costs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/LinkId.h"
#include "routing/search/SearchCostLabel.h"
#include "support/SearchNetwork.h"

inline ::testing::AssertionResult GoalDecided(SearchNetwork& net, std::uint32_t goal,
                                              const std::map<std::uint32_t, std::uint32_t>& expected,
                                              const std::vector<SearchTarget>& seeds, bool startHeading) {
  const auto final = [&](std::uint32_t link) {
    const auto it = expected.find(link);
    return it == expected.end() ? search_label::kNoCost : it->second;
  };
  std::uint32_t cheaper = goal & ~link_id::kDirectionBit, dearer = cheaper | link_id::kDirectionBit;
  if (final(dearer) < final(cheaper)) std::swap(cheaper, dearer);
  if (final(cheaper) == search_label::kNoCost) return ::testing::AssertionSuccess();
  if (net.LabelOf(cheaper) != final(cheaper)) {
    return ::testing::AssertionFailure() << "cheaper way 0x" << std::hex << cheaper << std::dec << " costs "
                                         << net.LabelOf(cheaper) << ", not " << final(cheaper);
  }
  if (net.LabelOf(dearer) != final(dearer)) {
    const RoutingBlock* block = net.registry.Find(link_id::BlockId(goal));
    const MapAttributeEntry record = *block->GetLinkRecord(link_id::IndexInBlock(goal));
    const std::uint32_t speed = link_id::IsReversed(cheaper) ? record.SpeedAgainst() : record.SpeedOwn();
    const bool noSpeed = record.SpeedOwn() == 0 && record.SpeedAgainst() == 0;
    const std::uint64_t margin = net.profile.StartChoiceMargin(goal, record.Length(), speed, noSpeed, startHeading);
    if (std::uint64_t{final(dearer)} < final(cheaper) + margin || net.LabelOf(dearer) < final(dearer)) {
      return ::testing::AssertionFailure() << "dearer way 0x" << std::hex << dearer << std::dec << " left at "
                                           << net.LabelOf(dearer) << " while it costs " << final(dearer)
                                           << ", the cheaper " << final(cheaper) << " + margin " << margin;
    }
  }
  for (const std::uint32_t link : net.Path(cheaper, seeds, 100000)) {
    if (net.LabelOf(link) != final(link)) {
      return ::testing::AssertionFailure() << "on the way, 0x" << std::hex << link << std::dec << " costs "
                                           << net.LabelOf(link) << ", not " << final(link);
    }
  }
  return ::testing::AssertionSuccess();
}
