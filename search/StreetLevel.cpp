/*
 * Splits the chosen places into one record each, searches their street indexes through a
 * StreetNameSearchTask as root, and turns a page of matches into destination records. BuildItems
 * collects the index entries behind each match and starts their name and detail jobs. RunOwnSteps
 * steps those jobs until all are done, then BuildRecords fills the list given to BuildItems, which
 * must therefore live until then. A match is tied to its place by the root source of its hit, so
 * the task has to remain the root meanwhile.
 */
#include "search/StreetLevel.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/GeoCoord.h"
#include "engine/NameCodec.h"
#include "search/NameIndex.h"
#include "search/StreetNameSearchTask.h"

StreetLevel::~StreetLevel() { items_.clear(); }

void StreetLevel::SetContext(const DestinationList& records) {
  DestinationList regrouped;
  for (int i = 0; i < records.GetCount(); ++i) {
    const DestinationRecord& r = *records.GetAt(i);
    bool namesItself = false;
    for (int k = 0; k < r.sguNumbers.GetSize(); ++k) namesItself = namesItself || (r.sguNumbers[k] & 0xFFFF) == r.cityClusterId;
    if (r.sguNumbers.GetSize() == 0 || !namesItself) {
      regrouped.AddCopy(r);
      continue;
    }
    // One copy per place record, in the order the ids first name them.
    std::map<std::uint16_t, DestinationRecord*> copies;
    for (int k = 0; k < r.sguNumbers.GetSize(); ++k) {
      const std::uint32_t id = r.sguNumbers[k];
      const auto key = static_cast<std::uint16_t>(id & 0xFFFF);
      // A key met for the first time yields a null slot, which the reference lets the new copy
      // fill. With cityClusterId 5 and ids 0x00010005, 0x00020007 and 0x00030005, place 5 gets the
      // first and third id and place 7 the second.
      DestinationRecord*& copy = copies[key];
      if (copy == nullptr) {
        copy = new DestinationRecord(r);
        copy->sguNumbers.RemoveAll();
        regrouped.Add(copy);
      }
      copy->cityClusterId = key;
      copy->cityAdminNumber = 0;
      copy->sguNumbers.Add(id);
    }
  }
  AddressLevelBase::SetContext(regrouped);
}

// Null when there is no root or it is of another kind; the callers test for it.
StreetNameSearchTask* StreetLevel::Task() const { return dynamic_cast<StreetNameSearchTask*>(GetRoot()); }

bool StreetLevel::IsPolling() const {
  const StreetNameSearchTask* task = Task();
  return task != nullptr && task->IsReadingRecords();
}

int StreetLevel::BuildRoot() {
  auto task = std::make_unique<StreetNameSearchTask>(GetContext());
  // Kept because the move empties task. Start's answer is passed on: 0 when the root opened or
  // failed at once and no call follows, 1 when kRootReady is reported to this level later.
  StreetNameSearchTask* raw = task.get();
  SetRoot(std::move(task));
  return raw->Start(GetServer(), this, kRootReady, GetWake(), GetWakeValue());
}

void StreetLevel::BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) {
  items_.clear();
  out_ = out;
  const StreetNameSearchTask* task = Task();
  const int n = PageSize(static_cast<int>(matches.size()), first, count);
  for (int i = first; i < first + n && task != nullptr; ++i) {
    auto item = std::make_unique<Item>();
    item->match = matches[static_cast<std::size_t>(i)];
    item->place = task->GetPlaceOf(item->match.hit.root);
    // The street's entries: the match's, then those of the same street in further entries.
    std::vector<const SearchMatch*> all = {&item->match};
    for (const SearchMatch& m : GetWorkSpace().further) {
      // Root and key must both agree, since an equal key under another root comes from another
      // index block.
      if (m.hit.root == item->match.hit.root && m.hit.key == item->match.hit.key) all.push_back(&m);
    }
    for (const SearchMatch* m : all) {
      const NameIndex* index = m->hit.root != nullptr ? m->hit.root->GetIndex() : nullptr;
      auto e = std::make_unique<Entry>();
      // An entry that gives no street is left out; an item may so end up without entries, and
      // BuildRecords then skips it.
      if (index == nullptr || !index->GetStreet(m->hit.entry, e->entry, e->code, &e->table)) continue;
      e->file = m->fileIndex;
      e->name.Start(e->code, e->entry, GetServer());
      e->detail.Start(e->code, e->entry, GetServer());
      item->entries.push_back(std::move(e));
    }
    items_.push_back(std::move(item));
  }
  if (items_.empty() || out_ == nullptr) return;
  SetStep4();
}

void StreetLevel::RunOwnSteps() {
  bool done = true;
  for (auto& item : items_) {
    for (auto& e : item->entries) {
      // Each unfinished job gets a step in every round, so one slow read does not hold up the
      // others.
      for (NavJob* job : {static_cast<NavJob*>(&e->name), static_cast<NavJob*>(&e->detail)}) {
        if (job->IsDone()) continue;
        job->Step();
        done = done && job->IsDone();
      }
    }
  }
  if (!done) return;
  BuildRecords();
  items_.clear();
  FinishOperation();
}

void StreetLevel::BuildRecords() {
  const StreetNameSearchTask* task = Task();
  for (auto& item : items_) {
    if (task == nullptr || item->place < 0 || item->entries.empty()) continue;
    Entry* named = nullptr;
    for (auto& e : item->entries) {
      // The first entry with a non-empty name supplies both the name and the midpoint of a new
      // record.
      if (named == nullptr && !e->name.IsEmpty() && e->name.GetName().CStr()[0] != 0) named = e.get();
    }
    // A street whose object has no name gives no record.
    if (named == nullptr) continue;
    const DestinationRecord& base = *task->GetPlaces().GetAt(item->place);
    const auto streetId = static_cast<std::int32_t>(item->match.hit.key);
    // A street met again (through the index of another of the place's entries) adds its entries.
    DestinationRecord* record = nullptr;
    for (int i = 0; i < out_->GetCount() && record == nullptr; ++i) {
      DestinationRecord* known = out_->GetAt(i);
      // Key, place and file slot together identify a street; the same key in another place starts
      // a record of its own.
      if (known->streetId == streetId && known->cityClusterId == base.cityClusterId && known->slot == base.slot) {
        record = known;
      }
    }
    if (record == nullptr) {
      // The copy brings along the place's fields. If no midpoint is found, the place's coordinates
      // and geocode type remain as well.
      record = new DestinationRecord(base);
      const std::string name = TitleCasedName(named->name.GetName().CStr());
      record->SetStreet(name.c_str());
      record->SetStreetName(name.c_str());
      record->SetHouseNumber("");
      record->streetId = streetId;
      GeoCoord middle;
      if (named->detail.GetMidpoint(middle)) {
        record->latitude = middle.latitude;
        record->longitude = middle.longitude;
        record->geocodeType = 0;
      }
      // The copied references are the place's own; from here on the list holds street references
      // only.
      record->ClearMapRefs();
      out_->Add(record);
    }
    for (auto& e : item->entries) {
      const MapRef ref{1, e->file, e->entry.GetCityRecord(), e->table, e->code};
      bool known = false;
      for (int k = 0; k < record->GetMapRefCount(); ++k) known = known || *record->GetMapRefAt(k) == ref;
      // Equal references are added once, so a count of 1 below means one distinct entry.
      if (!known) record->AddMapRef(ref);
    }
    // The postcode of the street's entry when it lies in one only; else the place's.
    char zip[PartTableEntry::kPostcodeCapacity] = {};
    // The count covers earlier items merged into this record too: a first item with one entry sets
    // that entry's postcode, and a second item adding another reference raises the count to 2 and
    // puts the place's postcode back.
    if (record->GetMapRefCount() == 1 && item->entries.front()->entry.GetPostcode(zip) && zip[0] != 0) {
      record->SetZip(zip);
    } else if (record->GetMapRefCount() > 1) {
      record->SetZip(base.GetZip());
    }
  }
}
