/*
 * Opens the street indexes of a list of places and gives their root nodes to the multi-map search
 * as sources. The opening runs through phases: kFinding finds the place records, Locate then asks
 * for the index blocks and starts finders for member places, kMembers waits for those finders and
 * kBlocks for the blocks, and Open builds the sources and adds tries of road words. From then on
 * the phase is idle and Step belongs to the base class. work_ runs parallel to places_, with the
 * same index for the same place, and holds the records, blocks and indexes that the sources read
 * from.
 */
#include "search/StreetNameSearchTask.h"

#include <algorithm>
#include <initializer_list>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/mapserver/MapDataServer.h"
#include "search/CharTrieNode.h"
#include "search/CityRecord.h"
#include "search/NameIndex.h"

namespace {

// Index blocks are read with the order and priority of the record reads.
constexpr BlockLoadTag kIndexTag{0, 3};

using Words = std::initializer_list<const char*>;
// The rows are indexed by WordList value, so their order must follow that enumeration. Each word
// ends in a blank, whose node is the one marked as word complete. The literal after \xC9 is split
// because the E would otherwise be read as another hex digit.
const Words kWords[StreetNameSearchTask::kWordListCount] = {
    {"AVENUE ", "BOULEVARD ", "PLACE ", "ROUTE "},
    {"PONT ", "QUAI ", "RUE "},
    {"CALLE "},
    {"VIALE ", "VIA ", "LARGO ", "PIAZZALE ", "PIAZZA ", "CORSO ", "PARCO ", "VILLA ", "STRADA ", "DELLA ", "DELLO ",
     "DEGLI "},
    {"ALL\xC9" "E ", "ALLEE "},  // ALLÉE, ALLEE
};

bool HoldsId(const IdList& ids, std::uint32_t id) {
  for (int i = 0; i < ids.GetSize(); ++i) {
    if (ids[i] == id) return true;
  }
  return false;
}

}  // namespace

// Gives one bit per word list, so that the masks of several places can be joined by OR: codes 33
// and 43 together select kFrench and kAllee. A code not named here adds no list.
unsigned StreetNameSearchTask::WordListsOf(int countryCode) {
  auto bit = [](WordList list) { return 1u << list; };
  switch (countryCode) {
    case 10: case 44: case 100: case 102:
      return bit(kEnglishFrench);
    case 32: case 33: case 93:
      return bit(kFrench);
    case 34: case 50:
      return bit(kSpanish);
    case 39:
      return bit(kItalian);
    case 41:
      return bit(kAllee) | bit(kItalian) | bit(kFrench);
    case 43: case 49:
      return bit(kAllee);
    case 200:
      return bit(kEnglishFrench) | bit(kFrench);
    default:
      return 0;
  }
}

StreetNameSearchTask::StreetNameSearchTask(const DestinationList& places)
    : MultiMapSearchTask(nullptr, kStreets, nullptr) {
  places_.AssignFrom(places);
  // The list is still empty here; AddSourceOf fills it as the indexes are opened.
  SetOrigins(&origins_);
}

StreetNameSearchTask::~StreetNameSearchTask() {
  // The sources read from the index blocks: they go first, then the indexes, then the blocks and
  // the records their city tables point into.
  ReleaseSources();
  for (auto& p : work_) p->open.clear();
  work_.clear();
}

int StreetNameSearchTask::Start(MapDataServer* server, NavJobCallback* listener, std::uintptr_t tag,
                                NavJobCallback* wake, std::uintptr_t wakeValue) {
  NavJob::Start(server);
  cache_ = server != nullptr ? server->GetBlockCache() : nullptr;
  // Stays null until the first Step below has run: an opening that ends within this call is told
  // by the answer 0 alone, not by a callback too.
  listener_ = nullptr;
  tag_ = tag;
  wake_ = wake;
  wakeValue_ = wakeValue;
  work_.clear();
  const MapFilesInfo* files = GetMapFiles();
  for (int i = 0; i < places_.GetCount(); ++i) {
    const DestinationRecord& r = *places_.GetAt(i);
    // The place's own file must be loaded and hold its country.
    const MapFileEntry* file = files != nullptr && files->IsUsable() && r.slot < files->GetEntries().GetCount()
                                   ? files->GetEntries().GetAt(r.slot)
                                   : nullptr;
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr || r.countryCode < 0 ||
        r.countryCode > 255 ||
        MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(),
                                    static_cast<std::uint8_t>(r.countryCode)) == nullptr) {
      // One unusable place ends the whole opening, even when the places before it were good.
      Fail();
      return 0;
    }
    auto p = std::make_unique<Place>();
    p->finder.Start(static_cast<std::uint8_t>(r.countryCode), r.cityClusterId, server);
    work_.push_back(std::move(p));
  }
  opening_ = true;
  phase_ = kFinding;
  SetStarted();
  // With an empty place list no phase has anything to wait for, and the task opens here without
  // sources.
  Step();
  if (phase_ == kIdlePhase) return 0;  // opened (or failed) at once
  listener_ = listener;
  return 1;
}

// In these two phases progress comes from stepping the finders. kBlocks is left out because its
// requests carry the wake listener.
bool StreetNameSearchTask::IsReadingRecords() const { return phase_ == kFinding || phase_ == kMembers; }

void StreetNameSearchTask::Step() {
  if (phase_ == kIdlePhase) {
    MultiMapSearchTask::Step();
    return;
  }
  // A finished phase runs straight on into the next, so one call can complete the opening when all
  // data are at hand. StepFinding also answers false after Fail, when the phase is already idle.
  if (phase_ == kFinding && !StepFinding()) return;
  if (phase_ == kMembers && !StepMembers()) return;
  if (phase_ == kBlocks) {
    for (auto& p : work_) {
      for (Block& b : p->blocks) {
        if (!b.request->Arrived()) return;
      }
    }
    Open();
  }
}

// Steps all finders, and looks at the records only when every one is done. Restarting a finder for
// a replaced place keeps the phase at kFinding, and a later call goes over all places again.
bool StreetNameSearchTask::StepFinding() {
  bool done = true;
  for (auto& p : work_) {
    if (!p->finder.IsDone()) p->finder.Step();
    done = done && p->finder.IsDone();
  }
  if (!done) return false;
  for (int i = 0; i < places_.GetCount(); ++i) {
    Place& p = *work_[static_cast<std::size_t>(i)];
    if (!p.finder.IsFound()) {
      Fail();
      return false;
    }
    DestinationRecord& r = *places_.GetAt(i);
    // The file in which the record was found replaces the slot the place came with.
    r.slot = p.finder.GetFileIndex();
    // A place of part keys chosen without ids stands for every place its keys name.
    const CityRecord record(p.finder.GetFetch().GetRecord(), p.finder.GetFetch().GetRecordSize());
    // The expanded flag keeps a later pass from adding the keys a second time.
    if (p.expanded || r.sguNumbers.GetSize() != 0 || !record.ReadFlags().partKeys) continue;
    p.expanded = true;
    for (std::uint32_t k = 0; k < record.GetPartCount(); ++k) r.sguNumbers.Add(record.GetPartKey(k));
    std::uint32_t offset = 0;
    std::uint16_t size = 0;
    record.GetStreetIndex(offset, size);
    if (size == 0 && record.GetPartCount() > 0) {
      // Without an index of its own the first place of its keys is searched.
      r.cityClusterId = static_cast<std::uint16_t>(record.GetPartKey(0) & 0xFFFF);
      p.finder.Start(static_cast<std::uint8_t>(r.countryCode), r.cityClusterId, GetBoundServer());
      done = false;
    }
  }
  if (!done) return false;
  Locate();
  phase_ = kMembers;
  return true;
}

// Decides for each place which index to search: its own index when the record consists of part
// keys, the index of part entry 0 when no ids narrow the place, or else those of selected parts.
// Needs every finder to be done, since offsets are read from the fetched records.
void StreetNameSearchTask::Locate() {
  for (int i = 0; i < places_.GetCount(); ++i) {
    Place& p = *work_[static_cast<std::size_t>(i)];
    const DestinationRecord& r = *places_.GetAt(i);
    const CityRecord record(p.finder.GetFetch().GetRecord(), p.finder.GetFetch().GetRecordSize());
    if (!record.IsValid()) continue;
    std::uint32_t offset = 0;
    std::uint16_t size = 0;
    if (record.ReadFlags().partKeys) {
      record.GetStreetIndex(offset, size);
      // No block is asked for, so this place adds no source while the others go on.
      if (size == 0) continue;
      p.index = kOwnIndex;
      Ask(p, offset, size, 0);
      // The member places of the ids, each once, in the ids' order.
      for (int k = 0; k < r.sguNumbers.GetSize(); ++k) {
        const auto d = static_cast<std::uint16_t>(r.sguNumbers[k] & 0xFFFF);
        // Several ids can name one place: 0x00010005 and 0x00030005 start a single finder, for
        // place 5.
        const bool known = std::any_of(p.members.begin(), p.members.end(), [d](const auto& m) { return m.first == d; });
        if (known) continue;
        auto finder = std::make_unique<PlaceRecordFinder>();
        finder->Start(static_cast<std::uint8_t>(r.countryCode), d, GetBoundServer());
        p.members.emplace_back(d, std::move(finder));
      }
      continue;
    }
    record.GetPartEntry(0).GetStreetIndex(offset, size);
    if (size != 0 && r.sguNumbers.GetSize() == 0) {
      p.index = kWholePlace;
      Ask(p, offset, size, 0);
      continue;
    }
    p.index = kParts;
    SelectParts(i);
  }
}

// Asks for the index of each selected entry of the part table. Ids take precedence; without them
// the part number in cityAdminNumber decides, where 0 selects every valid entry.
void StreetNameSearchTask::SelectParts(int place) {
  Place& p = *work_[static_cast<std::size_t>(place)];
  const DestinationRecord& r = *places_.GetAt(place);
  const RecordFetchJob& fetch = p.finder.GetFetch();
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
  const std::uint32_t a = r.cityAdminNumber;
  // The parts below part a.
  std::vector<std::uint32_t> below;
  // Only parts directly below a are gathered, not those further down. For a = 0 the list stays
  // empty, as everything is selected anyway.
  for (std::uint32_t j = 1; a != 0 && j < record.GetPartCount(); ++j) {
    if (record.GetPartEntry(j).GetParentPart() == a) below.push_back(j);
  }
  for (std::uint32_t k = 0; k < table.GetCount(); ++k) {
    const PartTableEntry e = table.GetEntry(k);
    if (!e.IsValid()) continue;
    bool selected = false;
    if (r.sguNumbers.GetSize() != 0) {
      // An id carries the table entry in its high half and the place in its low half: entry 3 of
      // place 0x0012 is 0x00030012.
      selected = HoldsId(r.sguNumbers, (k << 16) | r.cityClusterId);
    } else {
      const std::uint32_t part = e.GetPartNumber();
      selected = a == 0 || part == a || std::find(below.begin(), below.end(), part) != below.end();
    }
    if (!selected) continue;
    std::uint32_t offset = 0;
    std::uint16_t size = 0;
    e.GetStreetIndex(offset, size);
    // The entry number travels with the block, and BuildSources later hands it to the index as its
    // record number.
    if (size != 0) Ask(p, offset, size, k);
  }
}

void StreetNameSearchTask::Ask(Place& p, std::uint32_t offset, std::uint16_t size, std::uint32_t entry) {
  Block b;
  // The offset counts from the start of the place's record: a record at 0x4000 with its index at
  // 0x120 gives a block at 0x4120.
  b.key = BlockKey(p.finder.GetFileIndex(), p.finder.GetFetch().GetLookup().GetLocation().offset + offset, size);
  b.entry = entry;
  b.request = std::make_unique<BlockRequest>();
  // Set before asking, so that the listener is in place whenever the block arrives.
  b.request->SetListener(wake_, wakeValue_);
  // Every block is asked at once, so that the reads overlap.
  b.request->Ask(cache_, b.key, kIndexTag);
  p.blocks.push_back(std::move(b));
}

// Waits until the member finders are done, not until they succeed: a member that was not found is
// passed over in BuildSources. The blocks asked for in Locate can arrive in the meantime.
bool StreetNameSearchTask::StepMembers() {
  bool done = true;
  for (auto& p : work_) {
    for (auto& [number, finder] : p->members) {
      if (!finder->IsDone()) finder->Step();
      done = done && finder->IsDone();
    }
  }
  if (!done) return false;
  phase_ = kBlocks;
  return true;
}

void StreetNameSearchTask::Open() {
  BuildSources();
  // Road words only lead in to a street name, so without any street source they are not added.
  if (!GetSources().empty()) AddIgnorableWords();
  phase_ = kIdlePhase;
  opening_ = false;
  SetDone();
  // The listener is taken out and the state settled before the call, so a listener that calls back
  // into the task finds it opened and is not called twice.
  NavJobCallback* listener = listener_;
  listener_ = nullptr;
  if (listener != nullptr) listener->OnDataReady(0, tag_, 0);
}

void StreetNameSearchTask::BuildSources() {
  for (int i = 0; i < places_.GetCount(); ++i) {
    Place& p = *work_[static_cast<std::size_t>(i)];
    const RecordFetchJob& fetch = p.finder.GetFetch();
    for (Block& b : p.blocks) {
      if (b.request->Data() == nullptr) continue;  // a failed read: no source
      // An own index is passed as kind 4, the other kinds by their enumeration value.
      auto index = std::make_unique<NameIndex>(p.index == kOwnIndex ? 4 : p.index, cache_, b.key, b.request->Data(),
                                               b.request->Size());
      index->SetWakeListener(wake_, wakeValue_);
      index->SetCityTable(fetch.GetRecord(), fetch.GetRecordSize(), fetch.GetTrailing(), fetch.GetTrailingSize());
      index->SetRecordNumber(p.index == kParts ? b.entry : 0);
      if (p.index == kOwnIndex) {
        for (auto& [number, finder] : p.members) {
          if (!finder->IsFound()) continue;
          const RecordFetchJob& member = finder->GetFetch();
          // A member's index reads the same block as the place's own index but has the member's
          // record as its city table. The block therefore has to stay held for both.
          auto child = std::make_unique<NameIndex>(4, nullptr, b.key, b.request->Data(), b.request->Size());
          child->SetCityTable(member.GetRecord(), member.GetRecordSize(), member.GetTrailing(), member.GetTrailingSize());
          index->AddMember(number, std::move(child));
        }
      }
      AddSourceOf(i, std::move(index), p);
    }
  }
}

void StreetNameSearchTask::AddSourceOf(int place, std::unique_ptr<NameIndex> index, const Place& p) {
  std::unique_ptr<SpellerSource> root;
  // An index that is not valid gives no root, and is freed on return.
  if (index->IsValid()) root = MakeIndexNode(nullptr, 0, index.get(), 0);
  if (!root) return;
  const DestinationRecord& r = *places_.GetAt(place);
  origins_.push_back({root.get(), p.finder.GetFileIndex(), static_cast<std::uint8_t>(r.countryCode),
                      p.finder.GetCountryRecord()});
  // One place can have several roots, one for each part's block; the root's address is the key
  // that leads back to the place.
  placeOf_.emplace_back(root.get(), place);
  AddSource(root.release());
  // The root node was made with a pointer to this index, so the index is kept with the place;
  // moving the unique_ptr leaves its address unchanged.
  work_[static_cast<std::size_t>(place)]->open.push_back(std::move(index));
}

void StreetNameSearchTask::AddIgnorableWords() {
  unsigned lists = 0;
  for (int i = 0; i < places_.GetCount(); ++i) lists |= WordListsOf(places_.GetAt(i)->countryCode);
  for (int list = 0; list < kWordListCount; ++list) {
    // Places that share a list get one trie between them, and a list that already has its trie is
    // passed over.
    if ((lists & (1u << list)) == 0 || words_[list] != nullptr) continue;
    auto* trie = new CharTrieNode();
    for (const char* word : kWords[list]) {
      CharTrieNode* node = trie;
      // Words share the nodes of a common beginning: "VIALE " and "VIA " part after the A. The
      // cast keeps a character such as 0xC9 at 201 where plain char is signed.
      for (const char* c = word; *c != 0; ++c) node = node->GetOrAddChild(static_cast<std::uint8_t>(*c));
      node->SetWordComplete(true);
    }
    words_[list] = trie;
    AddSource(trie);
  }
}

// Ends the opening without sources. The listener gets the same call as after Open, so the outcome
// shows only in the sources and not in the arguments.
void StreetNameSearchTask::Fail() {
  for (auto& p : work_) p->blocks.clear();
  phase_ = kIdlePhase;
  opening_ = false;
  SetDone();
  NavJobCallback* listener = listener_;
  listener_ = nullptr;
  if (listener != nullptr) listener->OnDataReady(0, tag_, 0);
}

void StreetNameSearchTask::Restart() {
  // During the opening the requests and finders are withdrawn and the listener is dropped without
  // a call. Once opened, the places, blocks and indexes held here are left alone and only the base
  // class restarts.
  if (opening_) {
    // Withdrawn before anything else: a block on its way is given back by its request.
    for (auto& p : work_) {
      p->blocks.clear();
      p->finder.Restart();
      p->members.clear();
    }
    phase_ = kIdlePhase;
    opening_ = false;
    listener_ = nullptr;
  }
  MultiMapSearchTask::Restart();
}

// Answers -1 for a root that belongs to no place, such as a trie of road words; StreetLevel makes
// no record for it.
int StreetNameSearchTask::GetPlaceOf(const SpellerSource* root) const {
  for (const auto& [source, place] : placeOf_) {
    if (source == root) return place;
  }
  return -1;
}

StreetNameSearchTask::PlaceIndex StreetNameSearchTask::GetPlaceIndex(int place) const {
  // work_ can be shorter than places_, as Start stops filling it at the first unusable place.
  if (place < 0 || static_cast<std::size_t>(place) >= work_.size()) return kNoIndex;
  return work_[static_cast<std::size_t>(place)]->index;
}

// Gives the table entries whose blocks were asked for, in ascending order and including those
// whose read failed; empty unless the place is searched by parts.
std::vector<std::uint32_t> StreetNameSearchTask::GetSelectedParts(int place) const {
  std::vector<std::uint32_t> parts;
  if (GetPlaceIndex(place) != kParts) return parts;
  for (const Block& b : work_[static_cast<std::size_t>(place)]->blocks) parts.push_back(b.entry);
  return parts;
}

int StreetNameSearchTask::GetWordListCount() const {
  int n = 0;
  for (const SpellerSource* w : words_) n += w != nullptr ? 1 : 0;
  return n;
}
