/*
 * Frees what a job owns and prints jobs and waypoint entries as one-line text.
 */
#include "routing/calc/RouteCalcJob.h"

#include <ostream>

#include "engine/MemoryPoolAdapter.h"
#include "routing/search/RouteSearch.h"

RouteCalcJob::~RouteCalcJob() {
  delete search;
  search = nullptr;
  // The list came from this allocator, which must therefore outlive the job.
  if (targets != nullptr && allocator != nullptr) allocator->Free(targets);
  targets = nullptr;
}

std::ostream& operator<<(std::ostream& os, const WaypointLinkEntry& e) {
  // The cast prints the percent as a number, since a byte of 50 would appear as the character 2.
  return os << "WaypointLinkEntry{" << int(e.percent) << "% kind=" << e.kind << " link=0x" << std::hex << e.link
            << std::dec << "}";
}

std::ostream& operator<<(std::ostream& os, const RouteCalcJob& job) {
  return os << "RouteCalcJob{kind=" << job.kind << " phase=" << job.phase << " type=" << job.calcType
            << " targets=" << job.targetCount << " retry=" << int(job.retryCount) << (job.done ? " done" : "")
            << (job.aborted ? " aborted" : "") << "}";
}
