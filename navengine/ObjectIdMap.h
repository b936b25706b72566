// The engine's route jobs by id. The engine keeps its own jobs here and fills the caller's map when
// the application collects jobs. The map does not own the jobs.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"

class RouteJobBase;

class ObjectIdMap {
 public:
  using Map = HashMap<std::int32_t, RouteJobBase*, IntKeyTraits>;

  ObjectIdMap();
  virtual ~ObjectIdMap();
  ObjectIdMap(const ObjectIdMap&) = delete;
  ObjectIdMap& operator=(const ObjectIdMap&) = delete;

  // Stores the job under its id; a job of the same id as an entry replaces it. Null is ignored.
  void Add(RouteJobBase* job);
  int GetCount() const { return map_->GetCount(); }
  // The job of that id, or null.
  RouteJobBase* Lookup(std::int32_t id) const;
  // Forgets every entry; the jobs are not deleted.
  void RemoveAll() { map_->RemoveAll(); }
  // The inner map, for iteration by position.
  const Map& GetMap() const { return *map_; }

 private:
  Map* map_;
};
