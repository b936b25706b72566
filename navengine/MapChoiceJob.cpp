/*
 * Lets the base class take the reference first, then writes mapReference as the preferred map.
 */
#include "navengine/MapChoiceJob.h"

#include "engine/map/MapFileSet.h"

void MapChoiceJob::SetMapReference(const char* reference) {
  RouteJobBase::SetMapReference(reference);
  if (files_ != nullptr) files_->WritePreferredMap(mapReference);
}
