// An entry of the route list screens' list of roads ahead: a run of route segments under one sign
// (road name or number) in one country, or a border entry ("***") where the country changes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RouteSegmentName {
 public:
  static constexpr const char* kBorderText = "***";

  // text is cut before its first backslash.
  RouteSegmentName(const char* text, std::int32_t value, std::int32_t startIndex);
  virtual ~RouteSegmentName() = default;

  // Each replaces the owned copy; a null own name removes it.
  void SetOwnName(const char* name);
  void SetDirectionText(const char* text);
  bool IsBorder() const { return text == kBorderText; }

  std::int32_t distance = 0;    // metres from the entry's first segment to the end of the leg
  std::int32_t startIndex = 0;  // index of the entry's first segment
  std::string text;             // the sign before its first backslash, or "***"
  std::int32_t value = 0;       // value of the first segment's name data
  std::optional<std::string> ownName;  // street name of the run that follows the entry
  std::string directionText;   // empty when it equals ownName
  std::uint8_t nameType = 255;  // smallest name type of the entry's segments
  std::uint8_t signValue = 0;   // value byte of the first name of the segment that starts the entry
  std::uint8_t country = 0;     // low byte of the section's country code
};

std::ostream& operator<<(std::ostream& os, const RouteSegmentName& e);

// The roads of one leg, in route order; owns its entries.
class RouteSegmentNameList {
 public:
  RouteSegmentNameList() = default;
  virtual ~RouteSegmentNameList() = default;

  int GetCount() const { return static_cast<int>(entries.size()); }
  RouteSegmentName* GetAt(int i) const { return entries[i].get(); }
  RouteSegmentName* Last() const { return entries.empty() ? nullptr : entries.back().get(); }
  void Append(std::unique_ptr<RouteSegmentName> entry) { entries.push_back(std::move(entry)); }
  // Deletes the first n entries.
  void RemoveFirst(int n);
  void Clear() { entries.clear(); }

  std::vector<std::unique_ptr<RouteSegmentName>> entries;
  // Metres from where the list stops to the end of the leg: 0 once it reaches the end, more while
  // the names of the segments after it (or the segments themselves) are still to come. The last
  // entry runs to there, not to the end of the leg.
  std::int32_t openEnd = 0;
};

std::ostream& operator<<(std::ostream& os, const RouteSegmentNameList& list);

// The follower's record of the list of a leg other than the active one.
class RouteListLegItem {
 public:
  RouteListLegItem() = default;
  virtual ~RouteListLegItem() = default;

  std::int32_t routeRef = 0;   // routeRef2 of the route the list was built from
  std::int32_t lastIndex = -1; // last segment index included
  std::uint8_t done = 0;       // the list reaches the end of the leg
  std::int32_t legIndex = -1;
  std::unique_ptr<RouteSegmentNameList> list;
};
