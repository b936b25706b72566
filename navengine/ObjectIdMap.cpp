/*
 * Keeps route jobs under the id each reports when added, as bare pointers; the destructor frees
 * the map, not the jobs.
 */
#include "navengine/ObjectIdMap.h"

#include "routing/request/RouteRequestManager.h"

ObjectIdMap::ObjectIdMap() : map_(new Map(0, 10)) {}

ObjectIdMap::~ObjectIdMap() { delete map_; }

void ObjectIdMap::Add(RouteJobBase* job) {
  if (job == nullptr) return;
  (*map_)[job->GetId()] = job;
}

RouteJobBase* ObjectIdMap::Lookup(std::int32_t id) const {
  RouteJobBase* job = nullptr;
  return map_->Lookup(id, job) ? job : nullptr;
}
