/*
 * Supplies the defaults for an access without shapes, link information or names: a submit sets the
 * failed flag and answers 0, so the caller waits for no callback.
 */
#include "routing/leg/LegMapAccess.h"

int LegMapAccess::SubmitSegmentShape(std::uint32_t, std::uint8_t, int* failed, MapPointList**, std::uint32_t*,
                                     NavJobCallback*, int*, std::uintptr_t, std::uintptr_t) {
  if (failed != nullptr) *failed = 1;
  return 0;
}

void LegMapAccess::FreeShape(MapPointList*& points) {
  // Takes the pointer by reference so the caller's copy ends up null; a second call then deletes
  // null, which does nothing.
  delete points;
  points = nullptr;
}

int LegMapAccess::SubmitLinkInfo(std::uint32_t, std::uint8_t, int* failed, RouteLinkInfo*, NavJobCallback*, int*,
                                 std::uintptr_t, std::uintptr_t) {
  if (failed != nullptr) *failed = 1;
  return 0;
}

int LegMapAccess::SubmitSegmentName(std::uint32_t, int* failed, MapNameRecordCopy*, NavJobCallback*, int*,
                                    std::uintptr_t, std::uintptr_t) {
  if (failed != nullptr) *failed = 1;
  return 0;
}

void LegMapAccess::FinishRequest(int) {}

int LegMapAccess::ClassifyValue(int) { return -1; }
