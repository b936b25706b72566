// A leg's map access that hands every request to another access; tests derive from it and
// change only the requests they are about.
#pragma once

#include "routing/leg/LegMapAccess.h"

// Each override passes its arguments on unchanged and returns the wrapped access's own result, so
// job ids, output pointers and callbacks go straight between the caller and that access. The
// wrapper keeps no record of requests and sees no answers: a derived class that wants to see one
// has to submit a callback of its own.
class ForwardingLegAccess : public LegMapAccess {
 public:
  // The pointer is neither checked nor owned: it must be non-null by the first request and outlive
  // this object's use.
  explicit ForwardingLegAccess(LegMapAccess* map) : map_(map) {}

  int SubmitBlockSearch(const MapPoint& point, int* failed, std::uint8_t* found, NavJobCallback* callback, int* id,
                        std::uintptr_t tag) override {
    return map_->SubmitBlockSearch(point, failed, found, callback, id, tag);
  }
  int SubmitNearestLink(const MapPoint& point, std::int16_t heading, int* failed, std::uint32_t* link,
                        NavJobCallback* callback, int* id, std::uintptr_t tag) override {
    return map_->SubmitNearestLink(point, heading, failed, link, callback, id, tag);
  }
  void CancelAll() override { map_->CancelAll(); }
  int SubmitSegmentShape(std::uint32_t link, std::uint8_t section, int* failed, MapPointList** points,
                         std::uint32_t* sectionCount, NavJobCallback* callback, int* id, std::uintptr_t tag,
                         std::uintptr_t value) override {
    return map_->SubmitSegmentShape(link, section, failed, points, sectionCount, callback, id, tag, value);
  }
  // Taken by reference, so a change the wrapped access makes to the pointer reaches the caller's
  // variable.
  void FreeShape(MapPointList*& points) override { map_->FreeShape(points); }
  int SubmitLinkInfo(std::uint32_t link, std::uint8_t section, int* failed, RouteLinkInfo* info,
                     NavJobCallback* callback, int* id, std::uintptr_t tag, std::uintptr_t value) override {
    return map_->SubmitLinkInfo(link, section, failed, info, callback, id, tag, value);
  }
  int SubmitSegmentName(std::uint32_t link, int* failed, MapNameRecordCopy* record, NavJobCallback* callback,
                        int* id, std::uintptr_t tag, std::uintptr_t value) override {
    return map_->SubmitSegmentName(link, failed, record, callback, id, tag, value);
  }
  // The id is passed on untranslated, so a derived class that hands out ids of its own must
  // override this too.
  void FinishRequest(int id) override { map_->FinishRequest(id); }
  int ClassifyValue(int value) override { return map_->ClassifyValue(value); }

 protected:
  LegMapAccess* map_;
};
