// The attribute word of a route segment. The route builder sets the bits; the route, its
// matching and progress, and the guidance read them.
#pragma once

#include <cstdint>

class RouteSegmentFlags {
 public:
  static constexpr std::uint32_t kDestination = 0x1;         // the leg's target point lies on it
  static constexpr std::uint32_t kStretch = 0x4;             // part of a stretch counted by progress
  static constexpr std::uint32_t kNoGapTest = 0x8;           // the gap to the next segment is not measured
  static constexpr std::uint32_t kClosedAhead = 0x10;        // not drivable in the travel direction
  static constexpr std::uint32_t kGuidance20 = 0x20;         // passed on to the guidance
  static constexpr std::uint32_t kJunctionInterior = 0x200;  // skipped by look-ahead, no heading sector
  static constexpr std::uint32_t kGuidance400 = 0x400;       // passed on to the guidance
  static constexpr std::uint32_t kNameNotCounted = 0x800;    // ignored when the next name is sought
  static constexpr std::uint32_t kWideTolerance = 0x1000;    // second column of the threshold tables
  static constexpr std::uint32_t kGeometry = 0x2000;         // the shape is loaded
  static constexpr std::uint32_t kManoeuvreAnalysed = 0x4000;
  static constexpr std::uint32_t kNamesLoaded = 0x8000;
  static constexpr std::uint32_t kClosedBehind = 0x10000;    // not drivable against the travel direction
  static constexpr std::uint32_t kPassOver = 0x20000;        // skipped when a manoeuvre's road is sought
  static constexpr std::uint32_t kGuidance80000 = 0x80000;   // passed on to the guidance (roundabout)

  void Clear() { word = 0; }
  void Set(std::uint32_t mask, bool on) { word = on ? (word | mask) : (word & ~mask); }
  bool Test(std::uint32_t mask) const { return (word & mask) != 0; }

  // Single bits. 0x20, 0x400 and 0x1000 are written through Set only.
  void SetFlag1(bool on) { Set(kDestination, on); }
  void SetFlag4(bool on) { Set(kStretch, on); }
  void SetFlag8(bool on) { Set(kNoGapTest, on); }
  void SetFlag10(bool on) { Set(kClosedAhead, on); }
  void SetFlag200(bool on) { Set(kJunctionInterior, on); }
  void SetFlag800(bool on) { Set(kNameNotCounted, on); }
  void SetFlag2000(bool on) { Set(kGeometry, on); }
  void SetFlag4000(bool on) { Set(kManoeuvreAnalysed, on); }
  void SetFlag8000(bool on) { Set(kNamesLoaded, on); }
  void SetFlag10000(bool on) { Set(kClosedBehind, on); }
  void SetFlag20000(bool on) { Set(kPassOver, on); }
  void SetFlag80000(bool on) { Set(kGuidance80000, on); }
  bool IsFlag1() const { return Test(kDestination); }
  bool IsFlag4() const { return Test(kStretch); }
  bool IsFlag8() const { return Test(kNoGapTest); }
  bool IsFlag10() const { return Test(kClosedAhead); }
  bool IsFlag20() const { return Test(kGuidance20); }
  bool IsFlag200() const { return Test(kJunctionInterior); }
  bool IsFlag400() const { return Test(kGuidance400); }
  bool IsFlag800() const { return Test(kNameNotCounted); }
  bool IsFlag1000() const { return Test(kWideTolerance); }
  bool IsFlag2000() const { return Test(kGeometry); }
  bool IsFlag4000() const { return Test(kManoeuvreAnalysed); }
  bool IsFlag8000() const { return Test(kNamesLoaded); }
  bool IsFlag10000() const { return Test(kClosedBehind); }
  bool IsFlag20000() const { return Test(kPassOver); }
  bool IsFlag80000() const { return Test(kGuidance80000); }

  std::uint32_t word = 0;
};
