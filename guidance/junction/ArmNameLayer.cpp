/*
 * Fetches a name record for each junction arm and tells whether two arms share a name. Calculate
 * waits for the links layer, then sends one request per arm and counts the open ones;
 * OnRequestDone finishes the count for answers that come later. SameName starts or continues this
 * work itself and compares only once the records are complete. Entries are owned through names_
 * and must outlive their requests.
 */
#include "guidance/junction/ArmNameLayer.h"

#include <cstdio>

#include "engine/mapserver/MapDataServer.h"
#include "foundation/TextFunctions.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
// A missing text equals nothing, not even another missing text, so absent names cannot create a
// match.
bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && StrCompareNoCasePos(a, b) == 0; }
}  // namespace

const char* ArmNameRecord::GetPart0Name(std::uint32_t i) const {
  const std::uint8_t* list = ListStart(kHasListA);
  // The first byte of the list is its name count, so an index at or beyond it yields null; the
  // names start after that byte.
  if (list == nullptr || i >= list[0]) return nullptr;
  return StepNames(list + 1, i, HasOwnCodes(), nullptr);
}

ArmNameLayer::ArmNameLayer(GuidanceContext* context) : GuidanceLayer(context) {}

ArmNameLayer::~ArmNameLayer() {
  // Open requests point into the entries, so they are withdrawn before the entries are deleted.
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  DeleteEntries();
}

// The map holds plain pointers, so each entry is deleted here before the table is emptied.
void ArmNameLayer::DeleteEntries() {
  MapPosition position = names_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    NameEntry* entry = nullptr;
    names_.GetNextAssoc(position, link, entry);
    delete entry;
  }
  names_.RemoveAll();
}

const ArmNameLayer::NameEntry* ArmNameLayer::FindEntry(std::int32_t link) const {
  NameEntry* entry = nullptr;
  names_.Lookup(ArmKey(link), entry);
  return entry;
}

int ArmNameLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  JunctionLinksLayer* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  if (step_ == 0) {
    const int status = links->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    step_ = 1;
  }
  if (step_ == 1) {
    MapDataServer* server = context_->GetMapServer();
    const IntMap& arms = links->GetArms();
    pending_ = arms.GetCount();
    DeleteEntries();
    names_.InitHashTable(static_cast<std::uint32_t>(pending_ + pending_ / 2), false);
    MapPosition position = arms.GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t node = 0;
      arms.GetNextAssoc(position, link, node);
      auto* entry = new NameEntry;
      // The map owns the entry before the request receives pointers to its fields.
      names_[link] = entry;
      if (server == nullptr) {
        status_ = kError;
        continue;
      }
      // Nonzero means the answer is still to come and its id is kept. Zero means it is settled:
      // either failed is set, or the record is ready and the arm no longer counts as pending.
      if (server->SubmitElementScan(static_cast<std::uint32_t>(link), &entry->failed, &entry->record,
                                    context_->GetControllerInterface(), &entry->requestId, RequesterValue(),
                                    static_cast<std::uintptr_t>(link)) != 0) {
        requests_.Add(entry->requestId);
      } else if (entry->failed != 0) {
        status_ = kError;
      } else {
        --pending_;
      }
    }
    step_ = 2;
  }
  // Reached on each call, so it also covers a junction whose answers all came at once.
  if (pending_ == 0 && status_ != kError) status_ = kCalculated;
  return status_;
}

void ArmNameLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  if (!requests_.Take(requestId)) return;
  const NameEntry* entry = FindEntry(value);
  // The error is kept while the remaining answers are still counted down.
  if (entry != nullptr && entry->requestId == requestId && entry->failed != 0) status_ = kError;
  // With 3 pending, two answers bring the count to 1 and return; the third sets it to 0 and
  // completes the layer unless an arm failed.
  if (pending_ > 1) {
    --pending_;
    return;
  }
  pending_ = 0;
  if (status_ != kError) status_ = kCalculated;
}

// The enabled tests are alternatives: one match is enough, and with all options off the result is
// false. Only the first label and first main name of each arm are compared.
int ArmNameLayer::SameName(std::int32_t a, std::int32_t b, bool* same, const NameMatchOptions& options) {
  *same = false;
  const int status = Calculate();
  if (status != kCalculated) return status;
  const NameEntry* ea = FindEntry(a);
  const NameEntry* eb = FindEntry(b);
  // Concerns only this pair; the layer's own status stays calculated.
  if (ea == nullptr || eb == nullptr) return kError;
  const ArmNameRecord& ra = ea->record;
  const ArmNameRecord& rb = eb->record;
  bool match = false;
  if (options.compareTypedNames != 0 && ra.GetTypedNameCount() > 0 && rb.GetTypedNameCount() > 0) {
    match = SameText(ra.GetLowestKindName(), rb.GetLowestKindName());
  }
  if (options.compareMainNames != 0) {
    const bool mainMatch = ra.GetMainNameCount() > 0 && rb.GetMainNameCount() > 0 &&
                           SameText(ra.GetName(0, nullptr), rb.GetName(0, nullptr));
    // Labels, where both arms have them, decide before the main names.
    if (ra.GetPart0Count() > 0 && rb.GetPart0Count() > 0) {
      // Different labels do not rule out a match: equal main names still make the arms the same.
      match = match || SameText(ra.GetPart0Name(0), rb.GetPart0Name(0)) || mainMatch;
    } else {
      match = match || mainMatch;
    }
  }
  if (options.unnamedArmsMatch != 0) {
    auto unnamed = [](const ArmNameRecord& r) {
      // Unnamed means no main name, no label and no typed name; both arms must be so.
      return r.GetMainNameCount() == 0 && r.GetPart0Count() == 0 && r.GetTypedNameCount() == 0;
    };
    match = match || (unnamed(ra) && unnamed(rb));
  }
  *same = match;
  return kCalculated;
}

void ArmNameLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  // Must come before DeleteEntries, because open requests still write into the entries.
  requests_.Withdraw(context_->GetMapServer());
  DeleteEntries();
  step_ = 0;
  pending_ = 0;
}

void ArmNameLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d names, %d pending", GetStatusName(status_), names_.GetCount(),
                pending_);
}
