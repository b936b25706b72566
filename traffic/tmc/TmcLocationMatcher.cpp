/*
 * Places a record by running one numbered state per Step. States 0 to 9 find the table's files,
 * the code and the location's records, 10 to 12 collect links and walk to the next location,
 * returning to 3 or 7 until the extent is used up, and 13 to 16 measure the links and fill in the
 * secondary end. States 17, 18 and 19 wait for a code, an object and a block; returnState_ says
 * where to go on. Completions share the lock with Step and may start the next read themselves.
 * Cursor A lists the location in hand, cursor B the previous one, and records_ owns the records of
 * both.
 */
#include "traffic/tmc/TmcLocationMatcher.h"

#include <algorithm>
#include <cstring>

#include "engine/ScopedLock.h"
#include "engine/map/MapAttributeEntry.h"
#include "engine/map/MapDataResult.h"
#include "foundation/ByteReaders.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/tmc/TmcLinkBlocks.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

constexpr BlockLoadTag kBlockTag{0, 9};
// namePos_ counts 0, 1, 2 through the links of direction 1 and -1, -2, -3 through those of
// direction 0. These two marks lie outside both runs as long as a location has no more than 1000
// links.
constexpr std::int32_t kNameWalkStart = 1000;
constexpr std::int32_t kNameWalkDone = 1001;

void CopyText(char (&field)[TrafficMessageDetail::kNameSize], const char* text) {
  TrafficMessageDetail::CopyName(field, text);
}

}  // namespace

// The low byte is the element within the block, the bits above it, cut by the mask, are the block
// id, and bit 27 is the direction. Link id 0x08000205 gives element 5 and direction 1.
void TmcLocationMatcher::Link::Decode(std::uint32_t linkId) {
  id = linkId;
  blockId = (linkId >> 8) & TmcLocationView::kBlockIdMask;
  element = static_cast<std::uint8_t>(linkId & 0xFF);
  direction = static_cast<std::uint8_t>((linkId >> 27) & 1);
}

void TmcLocationMatcher::Callback::OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) {
  ScopedLock hold(matcher_->lock_);
  const bool block = kind_ == kLocationBlock || kind_ == kBlockLoaded;
  if (!matcher_->waiting_ || userValue != matcher_->waitTag_) {
    // A call that had begun on its thread when a cancel withdrew its wait (the wait under way now,
    // if any, is a later one): nobody wants it, and a block it brings goes back.
    if (block && result == kMapDataReady) matcher_->cache_->CancelWait(handle, this);
    return;
  }
  // Cleared before Completed runs, because the completion may begin the next wait, which sets it
  // again; clearing it afterwards would lose that wait.
  matcher_->waiting_ = false;
  // A block read carries its wait tag as the user value, so what the read was for comes from
  // loadUser_. For the other kinds Completed does not look at the value.
  const int answer = matcher_->Completed(kind_, block ? matcher_->loadUser_ : userValue, static_cast<int>(result));
  // kWaiting means that the completion went straight on to another read, so there is nothing to
  // step yet and the listener is left alone until the chain ends.
  if (answer != kWaiting && matcher_->listener_ != nullptr) matcher_->listener_->OnDataReady();
}

// Zero is passed over when the counter wraps, so it stays the value of a matcher that has not
// waited yet and does not become a wait's tag.
std::uintptr_t TmcLocationMatcher::NextWaitTag() {
  if (++waitTag_ == 0) ++waitTag_;
  return waitTag_;
}

TmcLocationMatcher::TmcLocationMatcher(const MapFilesInfo* files, BlockCache* cache)
    : files_(files), cache_(cache), objectLookup_(cache, files) {}

// Stop takes the lock given to Start, so that lock has to outlive the matcher.
TmcLocationMatcher::~TmcLocationMatcher() { Stop(); }

bool TmcLocationMatcher::Start(Lockable* lock) {
  lock_ = lock;
  // The object index's page calls come on the cache's thread: under the matcher's lock they cannot
  // run beside a step, a cancel or a stop that withdraws their walk.
  objectLookup_.SetLock(lock);
  return true;
}

// The work is split in two: everything is withdrawn and given back under the lock, and the late
// calls are waited for after it is released. Waiting inside the lock would deadlock, since such a
// call needs the same lock to finish.
void TmcLocationMatcher::Stop() {
  // Takes over the loaders so that they live until the function ends. A late call may still be
  // running on one of them when tables_ is emptied.
  TmcTableCache stopped;
  {
    ScopedLock hold(lock_);
    if (waiting_) WithdrawWait();
    for (TmcCodeIndexLoader* loader : tables_.Loaders()) loader->Abandon();
    // Has to come before the tables are moved away, because it gives back the directories through
    // list_, which was obtained from them.
    ReleaseAll();
    objectLookup_.Cancel();  // the index pages its last walk kept
    stopped = std::move(tables_);
    tables_.Clear();
    waiting_ = false;
    state_ = 0;
    Enter(0);
  }
  if (cache_ == nullptr) return;
  // A call that had begun on the cache's thread before its wait was withdrawn may still wait for
  // the lock: a node call of an abandoned lookup, a block read's call or an object index page call
  // (which calls the matcher in turn). The matcher, its loaders and the lock may go once they are over.
  for (const TmcCodeIndexLoader* loader : stopped.Loaders()) cache_->WaitForCalls(loader);
  cache_->WaitForCalls(&blockCallback_);
  cache_->WaitForCalls(&locationBlockCallback_);
  cache_->WaitForCalls(&objectLookup_);
}

// Without a request no step has run and nothing is held. Otherwise the wait is withdrawn first,
// since WithdrawWait needs state_ and occurrence_, which the next two calls reset. The tables
// found are kept for the next record, unlike in Stop.
void TmcLocationMatcher::Cancel() {
  ScopedLock hold(lock_);
  if (request_ == nullptr) return;
  if (waiting_) WithdrawWait();
  ReleaseAll();
  Enter(0);
}

// The state tells whom to ask: 17 the occurrence's code index loader, 18 the object index, 19 the
// block cache. Clearing the target of a withdrawn read matters to the ReleaseAll that follows in
// Stop and Cancel, which would otherwise give back a part or directory that is no longer held.
void TmcLocationMatcher::WithdrawWait() {
  if (state_ == 17 && occurrence_ != nullptr) {
    occurrence_->loader->Abandon();
  } else if (state_ == 18) {
    objectLookup_.Cancel();
  } else if (state_ == 19) {
    // Only the waiter that asked is withdrawn; the other call does nothing.
    cache_->CancelWait(loadHandle_, &blockCallback_);
    cache_->CancelWait(loadHandle_, &locationBlockCallback_);
    if (loadTarget_ != nullptr) *loadTarget_ = nullptr;  // the withdrawn wait's reference is gone
    loadTarget_ = nullptr;
  }
  waiting_ = false;
}

// The request is remembered beyond the call, because completions read its current record and store
// failures in its status. It has to stay alive while a wait is under way.
int TmcLocationMatcher::Step(TmcLocationRequest* request) {
  ScopedLock hold(lock_);
  request_ = request;
  if (request->status >= 6) return kStatusStored;
  if (waiting_) return kWaiting;
  if (state_ >= 17 && state_ <= 19) return kAdvanced;
  return RunState();
}

// An ld of 0 or kNoDirection counts as 0, any other as 1, and the second message gets the
// opposite. A record that yields 1 for its first message yields 0 for its second, so switching
// message_ is enough to turn the whole walk round.
int TmcLocationMatcher::Direction() const {
  const TmcMessageRecord* record = request_ != nullptr ? request_->CurrentRecord() : nullptr;
  const int ld = record != nullptr && record->ld != 0 && record->ld != TmcMessageRecord::kNoDirection ? 1 : 0;
  return record != nullptr && message_ == record->secondMessage.get() && message_ != nullptr ? 1 - ld : ld;
}

void TmcLocationMatcher::Enter(int state) {
  const int from = state_;
  // State 0 is exempt, because entering it is also the way to reset all progress, even when the
  // machine already stands there.
  if (state == from && state != 0) return;
  // A state entered from a wait is being resumed, not begun. States 7, 13 and 15 therefore keep
  // their progress in that case and start afresh otherwise.
  const bool fromWait = from >= 17 && from <= 19;
  if (from == 12) skip_ = false;
  switch (state) {
    case 0:
      startIndex_ = currentIndex_ = secondaryIndex_ = 0;
      namePos_ = kNameWalkStart;
      firstPass_ = true;
      steps_ = linkIndex_ = 0;
      measure_.Reset();
      resume_ = fallbackNameSet_ = false;
      list_ = nullptr;
      occurrence_ = nullptr;
      message_ = nullptr;
      returnState_ = 0;
      status_ = 0;
      cursorA_.Reset();
      cursorB_.Reset();
      break;
    case 1:
      // Relies on FindTables having set list_ and message_ already: the occurrence comes from the
      // one, and the first code to look up is the low 16 bits of the other's situationKey.
      occurrence_ = list_ != nullptr && currentIndex_ < static_cast<std::int32_t>(list_->size())
                        ? (*list_)[static_cast<std::size_t>(currentIndex_)].get()
                        : nullptr;
      if (message_ != nullptr && message_->detail != nullptr) {
        cursorA_.SetCode(static_cast<std::uint16_t>(message_->detail->situationKey));
      }
      break;
    case 7:
      if (from == 12) {
        secondaryIndex_ = 0;
        skip_ = true;
      } else if (!fromWait) {
        // Reached from 4 and 6, with the location just found in the file at currentIndex_. A
        // return from looking at a further file comes out of a wait and must keep secondaryIndex_,
        // or the same file would be looked up again without end.
        startIndex_ = secondaryIndex_ = currentIndex_;
      }
      break;
    case 13:
      if (!fromWait) {
        // Coming back with a link's attributes skips this block. Otherwise each load would throw
        // away the sums and begin again at the first link.
        linkIndex_ = 0;
        linkA_ = Link();
        ReleasePart(kAttributes);
        measure_.Reset();
      }
      break;
    case 15:
      if (!fromWait) {
        fallbackNameSet_ = false;
        namePos_ = kNameWalkStart;
      }
      break;
    default:
      break;
  }
  state_ = state;
}

// The order counts: ReleaseAll needs the list and cursors that Enter(0) clears, and status_ is set
// last because Enter(0) zeroes it. Afterwards message_ and occurrence_ are null, so callers return
// the answer at once and touch neither.
int TmcLocationMatcher::Failure(int code) {
  ReleaseAll();
  if (request_ != nullptr) request_->status = code;
  Enter(0);
  waiting_ = false;
  status_ = code;
  return kStatusStored;
}

// Gives the part back under the key it was read with and does nothing to the cache when the slot
// is empty. Owner 0 marks a slot without a part.
void TmcLocationMatcher::ReleasePart(int part) {
  if (parts_[part] != nullptr) cache_->Release(partKeys_[part]);
  parts_[part] = nullptr;
  partOwner_[part] = 0;
}

void TmcLocationMatcher::ReleaseParts() {
  for (const int part : {kAttributes, kGeometry, kNames}) ReleasePart(part);
}

// The cleared pointer also makes states 2 and 8 read the directory again when this file is visited
// later.
void TmcLocationMatcher::ReleaseDirectory(TmcTableOccurrence* occurrence) {
  if (occurrence == nullptr || occurrence->directory == nullptr) return;
  cache_->Release(occurrence->directoryKey);
  occurrence->directory = nullptr;
}

// Gives back the location blocks of the cursor's records, except shared ones and those the other
// cursor still lists.
void TmcLocationMatcher::ReleaseRecordBlocks(LocationCursor& cursor, const LocationCursor* keep) {
  for (std::size_t i = 0; i < cursor.RecordCount(); ++i) {
    LocationRecordRef* record = cursor.RecordAt(i);
    if (record == nullptr || !record->HoldsBlock() || record->shared != 0) continue;
    bool kept = false;
    for (std::size_t k = 0; keep != nullptr && k < keep->RecordCount(); ++k) kept = kept || keep->RecordAt(k) == record;
    if (kept) continue;
    cache_->Release(record->key);
    record->location.Clear();
  }
}

// Cursor B goes first and leaves out what A lists too, so a record in both is given back once. The
// records are destroyed after both cursors are reset, since the cursors hold plain pointers to
// them. The occurrences themselves stay in tables_.
void TmcLocationMatcher::ReleaseAll() {
  ReleaseParts();
  ReleaseRecordBlocks(cursorB_, &cursorA_);
  ReleaseRecordBlocks(cursorA_, nullptr);
  cursorA_.Reset();
  cursorB_.Reset();
  records_.clear();
  if (list_ != nullptr) {
    for (auto& occurrence : *list_) ReleaseDirectory(occurrence.get());
  }
  occurrence_ = nullptr;
  list_ = nullptr;
}

// B's former location gives up its blocks, except for records A lists as well. Until the caller
// resets A, which the callers do right after, both cursors list the same records.
void TmcLocationMatcher::MoveAToB() {
  ReleaseRecordBlocks(cursorB_, &cursorA_);
  cursorB_.CopyFrom(cursorA_);
}

// ---- Loading

int TmcLocationMatcher::LoadBlock(const BlockKey& key, const std::uint8_t** data, std::uintptr_t user, CallbackKind kind) {
  Enter(19);
  NavJobCallback* callback = kind == kLocationBlock ? static_cast<NavJobCallback*>(&locationBlockCallback_)
                                                    : static_cast<NavJobCallback*>(&blockCallback_);
  // The wait is fully described before the cache is asked, because a completion may come while
  // GetBlock is still running and is turned away unless waiting_ and the tag match.
  waiting_ = true;
  loadTarget_ = data;
  loadUser_ = user;
  const int result = cache_->GetBlock(key, data, &loadHandle_, NextWaitTag(), callback, kBlockTag);
  if (result == kMapDataPending) return kWaiting;
  waiting_ = false;
  // A read that fails at once ends the record as one that fails later does.
  return Completed(kind, user, result);
}

// Uses the locator_ that the last object lookup filled, so LocateObject must have succeeded for
// the block wanted.
int TmcLocationMatcher::LoadPart(int part) {
  const BlockKey& key = part == kAttributes ? locator_.partA : part == kGeometry ? locator_.partB : locator_.partC;
  // Must precede the new key: the old part is given back under the key still stored in partKeys_.
  ReleasePart(part);
  partKeys_[part] = key;
  partOwner_[part] = locator_.id;
  // The user value is the part number plus one, which leaves 0 for a table directory. For kNames
  // it is 3, and a failed read then clears parts_[2].
  return LoadBlock(key, &parts_[part], static_cast<std::uintptr_t>(part) + 1, kBlockLoaded);
}

int TmcLocationMatcher::LocateObject(std::uint32_t blockId) {
  Enter(18);
  waiting_ = true;
  const int answer = objectLookup_.Start(blockId, &locator_, &objectFound_, NextWaitTag(), &objectCallback_);
  if (answer == 1) return kWaiting;
  waiting_ = false;
  return OnObjectLocated();
}

int TmcLocationMatcher::LocateLink(std::uint32_t blockId, int part) {
  chainedPart_ = part;
  return LocateObject(blockId);
}

// Loads both attributes and geometry: with no chained part, resume_ sends the completion into
// LoadGeometry, which is entered again after each part until both are there.
int TmcLocationMatcher::LocateLinkForGeometry(std::uint32_t blockId) {
  chainedPart_ = kNoPart;
  resume_ = true;
  return LocateObject(blockId);
}

// The names are read first as the chained part; resume_ then makes the completion carry on with
// attributes and geometry.
int TmcLocationMatcher::LocateLinkForNames(std::uint32_t blockId) {
  chainedPart_ = kNames;
  resume_ = true;
  return LocateObject(blockId);
}

// Each call starts at most the next load that is lacking, attributes before geometry, and resume_
// brings control back here when it completes. A part of another block counts as lacking and is
// replaced. When both belong to linkA_'s block, the machine goes on to returnState_.
int TmcLocationMatcher::LoadGeometry() {
  resume_ = true;
  const bool own = partOwner_[kAttributes] == linkA_.blockId && partOwner_[kGeometry] == linkA_.blockId;
  if (parts_[kAttributes] != nullptr && parts_[kGeometry] != nullptr && own) {
    resume_ = false;
    Enter(returnState_);
    return kAdvanced;
  }
  if (parts_[kAttributes] != nullptr && partOwner_[kAttributes] == linkA_.blockId) return LoadPart(kGeometry);
  return LoadPart(kAttributes);
}

int TmcLocationMatcher::LookupCode(std::uint16_t code, bool primary, int next) {
  Enter(17);
  returnState_ = next;
  primaryLookup_ = primary;
  // Kept because the new record is made only after the lookup has been answered, possibly in a
  // later call.
  loadCode_ = code;
  if (occurrence_ == nullptr) return Failure(6);
  waiting_ = true;
  const int answer = occurrence_->loader->Begin(code, lookupResult_, &found_,
                                                primary ? &primaryCodeCallback_ : &secondaryCodeCallback_,
                                                NextWaitTag());
  if (answer == 1) return kWaiting;
  waiting_ = false;
  return OnCodeFound(primary);
}

int TmcLocationMatcher::Completed(int kind, std::uintptr_t user, int result) {
  if (kind == kLocationBlock || kind == kBlockLoaded) {
    // A failed read holds nothing: its pointer must not look like a held block (the cache leaves a
    // raw block's buffer in it), or a later step would read it and give back what it never had.
    if (result != kMapDataReady && loadTarget_ != nullptr) *loadTarget_ = nullptr;
    // Cleared before the switch, since the handler may begin another read that sets a target of
    // its own.
    loadTarget_ = nullptr;
  }
  switch (kind) {
    case kPrimaryCode:
      return OnCodeFound(true);
    case kSecondaryCode:
      return OnCodeFound(false);
    case kLocationBlock:
      return OnLocationBlock(reinterpret_cast<LocationRecordRef*>(user), result);
    case kObjectLocated:
      return OnObjectLocated();
    default:
      if (result != kMapDataReady && user != 0) {
        // The part was not loaded: nothing to give back.
        parts_[user - 1] = nullptr;
        partOwner_[user - 1] = 0;
      }
      return OnBlockLoaded(result);
  }
}

// A miss means different things. In a primary lookup the code must be found somewhere, so state 5
// tries the next file; in a secondary lookup the further file just adds nothing and the walk goes
// on.
int TmcLocationMatcher::OnCodeFound(bool primary) {
  if (!found_) {
    if (!primary) {
      Enter(returnState_);
      return kAdvanced;
    }
    ReleaseDirectory(occurrence_);
    Enter(5);
    return kAdvanced;
  }
  if (primary && cursorA_.CurrentRecord() != nullptr) {
    MoveAToB();
    cursorA_.Reset();
  }
  return NewRecord(loadCode_);
}

// The first two bytes of lookupResult_ select the location block and the third selects the entry
// that OnLocationBlock opens in it.
int TmcLocationMatcher::NewRecord(std::uint16_t code) {
  BlockKey key;
  if (occurrence_ == nullptr || !occurrence_->LocationBlockKey(ReadU16At(lookupResult_, 0), key)) return Failure(2);
  auto record = std::make_unique<LocationRecordRef>();
  record->code = code;
  record->occurrence = occurrence_;
  record->key = key;
  LocationRecordRef* added = record.get();
  // records_ owns the record through a pointer, so the address given to the cursor and to the
  // pending read stays valid when the vector grows.
  records_.push_back(std::move(record));
  cursorA_.AddRecord(added);
  cursorA_.SetCode(code);
  locationData_ = nullptr;
  return LoadBlock(key, &locationData_, reinterpret_cast<std::uintptr_t>(added), kLocationBlock);
}

int TmcLocationMatcher::OnLocationBlock(LocationRecordRef* record, int result) {
  if (result != kMapDataReady || locationData_ == nullptr) return Failure(2);
  if (!record->location.Open(locationData_, cache_->GetDataSize(locationData_), lookupResult_[2])) {
    cache_->Release(record->key);  // a record that does not fit its block is unusable
    return Failure(2);
  }
  Enter(returnState_);
  return kAdvanced;
}

int TmcLocationMatcher::OnObjectLocated() {
  if (objectFound_ == 0) return Failure(5);
  // A chained part comes before resume_, and it is cleared before loading so that the next lookup
  // does not load it again.
  if (chainedPart_ != kNoPart) {
    const int part = chainedPart_;
    chainedPart_ = kNoPart;
    return LoadPart(part);
  }
  if (resume_) return LoadGeometry();
  Enter(returnState_);
  return kAdvanced;
}

// returnState_ tells what was read: 3 and 9 are set for directories and give status 2, the other
// values belong to object parts and give status 4.
int TmcLocationMatcher::OnBlockLoaded(int result) {
  if (result != kMapDataReady) {
    // A directory, index or object part that cannot be read ends the record.
    return Failure(returnState_ == 3 || returnState_ == 9 ? 2 : 4);
  }
  if (resume_) return LoadGeometry();
  Enter(returnState_);
  return kAdvanced;
}

// ---- States

int TmcLocationMatcher::RunState() {
  switch (state_) {
    case 0:
      return FindTables();
    case 1:
      Enter(2);
      return kAdvanced;
    case 2:
    case 8:
      if (occurrence_ == nullptr) return Failure(6);
      returnState_ = state_ == 2 ? 3 : 9;
      if (occurrence_->directory != nullptr) {
        Enter(returnState_);
        return kAdvanced;
      }
      return LoadBlock(occurrence_->directoryKey, &occurrence_->directory, 0, kBlockLoaded);
    case 3:
    case 9: {
      // After a step through a reference the cursor has no record yet, and the code StepAlong put
      // into it is used as it is.
      if (const LocationRecordRef* current = cursorA_.CurrentRecord()) cursorA_.SetCode(current->code);
      const bool primary = state_ == 3;
      return LookupCode(cursorA_.GetCode(), primary, primary ? 4 : 7);
    }
    case 4:
      // Names and extent are taken at the location where the record begins. Later locations of the
      // walk skip state 6, which would set steps_ back to the full extent.
      Enter(firstPass_ ? 6 : 7);
      return kAdvanced;
    case 5:
      return NextOccurrence();
    case 6:
      return PrimaryNames();
    case 7:
      Enter(FindFurtherOccurrence() ? 8 : 10);
      return kAdvanced;
    case 10:
      // Runs when no further file is left to look at, so the cursor already lists the records
      // gathered from the other files.
      cursorA_.AssembleChains();
      Enter(11);
      return kAdvanced;
    case 11:
      return FirstLinkPoint();
    case 12:
      return StepAlong();
    case 13:
      return MeasureLinks();
    case 14:
      return SecondaryLink();
    case 15:
      return FindRoadName();
    case 16:
      return SecondaryEnd();
    case 20:
      ReleaseAll();
      waiting_ = false;
      linkA_ = Link();
      Enter(0);
      return kRecordDone;
    default:
      return kAdvanced;
  }
}

int TmcLocationMatcher::FindTables() {
  status_ = 0;
  message_ = nullptr;
  resume_ = false;
  TmcMessageRecord* record = request_->CurrentRecord();
  if (record == nullptr) return Failure(6);
  list_ = tables_.Find(record->ltc, record->ltn, *files_, cache_, lock_);
  if (list_ == nullptr) return Failure(1);
  message_ = record->message.get();
  if (message_ == nullptr || message_->detail == nullptr) return Failure(6);
  message_->group = static_cast<std::uint16_t>(list_->front()->mapCountry);
  Enter(1);
  return kAdvanced;
}

// Goes round the files once, beginning where the last location was found. With 4 files and
// startIndex_ 2 the order is 2, 3, 0, 1; at 1 the next index would be the start again, so the code
// counts as not found and the record fails with 2.
int TmcLocationMatcher::NextOccurrence() {
  const auto n = static_cast<std::int32_t>(list_ != nullptr ? list_->size() : 0);
  std::int32_t next = -1;
  if (currentIndex_ < startIndex_) {
    if (currentIndex_ + 1 != startIndex_) next = currentIndex_ + 1;
  } else if (currentIndex_ < n - 1) {
    next = currentIndex_ + 1;
  } else if (startIndex_ != 0) {
    next = 0;
  }
  if (next < 0) return Failure(2);
  currentIndex_ = next;
  occurrence_ = (*list_)[static_cast<std::size_t>(next)].get();
  Enter(2);
  return kAdvanced;
}

// Called again for each further file. With 3 files and currentIndex_ 0, coming from state 4, it
// selects 1, then 2, then answers false and puts occurrence_ back to the current file. The
// directory of a further file is given back on leaving it, while the current file's is kept.
bool TmcLocationMatcher::FindFurtherOccurrence() {
  const LocationRecordRef* current = cursorA_.CurrentRecord();
  if (current == nullptr || (current->location.Flags() & TmcLocationView::kFlagInOtherFiles) == 0) return false;
  const auto n = static_cast<std::int32_t>(list_->size());
  TmcTableOccurrence* atCurrent = (*list_)[static_cast<std::size_t>(currentIndex_)].get();
  if (occurrence_ != atCurrent) ReleaseDirectory(occurrence_);
  bool foundOne = false;
  if (secondaryIndex_ < n - 1) {
    ++secondaryIndex_;
    if (skip_ && secondaryIndex_ == currentIndex_) ++secondaryIndex_;
    // Checked again because skipping the current file can move the index past the end when that
    // file is the last one.
    foundOne = secondaryIndex_ < n;
  }
  occurrence_ = foundOne ? (*list_)[static_cast<std::size_t>(secondaryIndex_)].get() : atCurrent;
  return foundOne;
}

int TmcLocationMatcher::PrimaryNames() {
  const LocationRecordRef* current = cursorA_.CurrentRecord();
  const char* name = current != nullptr ? current->location.Name() : nullptr;
  if (name == nullptr) return Failure(3);
  TrafficMessageDetail& detail = *message_->detail;
  CopyText(detail.endLocation, name);
  CopyText(detail.endRoad, Direction() == 1 ? current->location.SecondText() : current->location.FirstText());
  // The number of locations still to walk. With le 0 the walk ends at this location.
  steps_ = request_->CurrentRecord()->le;
  Enter(7);
  return kAdvanced;
}

// Works on linkA_'s element, so the held parts must belong to linkA_'s block. Their sizes come
// from the cache and are passed on with the data.
bool TmcLocationMatcher::LinkPoints(bool atStart, MapPoint& point, MapPoint& neighbour) const {
  TmcLinkBlocks blocks;
  if (parts_[kAttributes] != nullptr) blocks.SetAttributes(parts_[kAttributes], cache_->GetDataSize(parts_[kAttributes]));
  if (parts_[kGeometry] != nullptr) blocks.SetGeometry(parts_[kGeometry], cache_->GetDataSize(parts_[kGeometry]));
  return blocks.LinkPoints(linkA_.element, atStart, point, neighbour);
}

// Runs twice per location: the first time it picks the link and asks for its blocks, the second
// time, back from the wait, it finds both parts held and computes the point.
int TmcLocationMatcher::FirstLinkPoint() {
  TrafficMessageDetail& detail = *message_->detail;
  const int d = Direction();
  if (parts_[kAttributes] != nullptr && parts_[kGeometry] != nullptr && partOwner_[kGeometry] == linkA_.blockId) {
    MapPoint point;
    MapPoint neighbour;
    // Takes the end of the link in travel direction: a link driven against its drawing order ends
    // at its drawn start.
    if (!LinkPoints(linkA_.direction == 1, point, neighbour)) return Failure(4);
    // Both must go before the next location. If they stayed, the test above would succeed there
    // with the old linkA_, and the new location's first link would not be fetched.
    ReleasePart(kAttributes);
    ReleasePart(kGeometry);
    if (firstPass_) {
      detail.secondPosition = std::make_unique<MapPoint>(point);
      firstPass_ = false;
    }
    detail.shapePoints.push_back(point);
    Enter(12);
    return StepAlong();
  }
  std::uint32_t link = 0;
  if (!cursorA_.FirstLink(d, link)) return Failure(4);
  linkA_.Decode(link);
  if (firstPass_) {
    detail.lastLink = link;
    detail.lastLinkSet = 1;
  }
  returnState_ = 11;
  return LocateLinkForGeometry(linkA_.blockId);
}

// With an extent, a location adds its links only if the walk is to go on from it. For le 2 the
// first and second locations add theirs, and the third, reached with steps_ 0, adds none and is
// the secondary end. With le 0 the single location adds its flagged links, or its first link when
// it has none.
int TmcLocationMatcher::StepAlong() {
  TrafficMessageDetail& detail = *message_->detail;
  const int d = Direction();
  const TmcMessageRecord* record = request_->CurrentRecord();
  if (record->le != 0) {
    if (steps_ <= 0) {
      Enter(13);
      return kAdvanced;
    }
    cursorA_.AddAllLinks(d, detail);
  } else {
    if (!cursorA_.AddFlaggedLinks(d, detail)) {
      std::uint32_t link = 0;
      if (cursorA_.FirstLink(d, link)) {
        detail.links.Add(link);
        const auto block = static_cast<std::int32_t>((link >> 8) & TmcLocationView::kBlockIdMask);
        detail.blocks[block] = block;
      }
    }
  }
  if (steps_ <= 0) {
    Enter(13);
    return kAdvanced;
  }
  LocationRecordRef* current = cursorA_.CurrentRecord();
  std::uint32_t entry = 0;
  // A missing neighbour does not fail the record: the stretch ends here, shorter than le asked
  // for.
  if (current == nullptr || !current->location.Neighbour(d, entry)) {
    Enter(13);
    return kAdvanced;
  }
  --steps_;
  TmcLocationView neighbour;
  if (!neighbour.Open(current->location.Block(), current->location.BlockSize(), entry)) {
    Enter(13);  // a neighbour that does not fit its block ends the walk here
    return kAdvanced;
  }
  // The neighbour is given just by its code, so it is looked up from state 3 like a new location,
  // starting with the current file.
  if (neighbour.IsReference()) {
    const std::uint16_t code = neighbour.ReferencedCode();
    MoveAToB();
    cursorA_.Reset();
    cursorA_.SetCode(code);
    Enter(3);
    return kAdvanced;
  }
  // The neighbour lies in the same block: the copy takes over the block, B's record shares it.
  auto copy = std::make_unique<LocationRecordRef>(*current);
  MoveAToB();
  // The cache reference exists once, so just one of the two records may give it back. Without the
  // mark the block would be released for B's record and again for the copy.
  current->shared = 1;
  cursorA_.Reset();
  copy->shared = 0;
  copy->location = neighbour;
  copy->code = neighbour.Code();
  LocationRecordRef* added = copy.get();
  records_.push_back(std::move(copy));
  cursorA_.AddRecord(added);
  cursorA_.SetCode(added->code);
  Enter(7);
  return kAdvanced;
}

int TmcLocationMatcher::MeasureLinks() {
  TrafficMessageDetail& detail = *message_->detail;
  if (!message_->IsRouteRelevant()) {
    Enter(14);
    return kAdvanced;
  }
  while (linkIndex_ < detail.links.GetSize()) {
    linkA_.Decode(detail.links[linkIndex_]);
    if (parts_[kAttributes] == nullptr || partOwner_[kAttributes] != linkA_.blockId) {
      ReleasePart(kAttributes);
      returnState_ = 13;
      const int answer = LocateLink(linkA_.blockId, kAttributes);
      // If the part came at once, the state is 13 again and the same link is retried, as
      // linkIndex_ has not moved. Any other outcome must return: it is a wait, or a failure that
      // has already reset the machine.
      if (answer != kAdvanced || state_ != 13) return answer;
      continue;
    }
    const std::uint8_t* part = parts_[kAttributes];
    const std::uint32_t size = cache_->GetDataSize(part);
    // A part too short for its header gets its own size as the offset, so nothing is read from it
    // and the test below skips the link.
    const std::uint32_t entriesAt = size >= 3 ? ReadU16At(part, 0) : size;
    // Advanced before the checks, so a link that is skipped is not tried again.
    ++linkIndex_;
    // The third byte is the number of elements, and the whole entry has to end within the part.
    // Element 2 needs the offset plus three entry sizes. The sum is taken in 64 bits so that it
    // cannot wrap.
    if (size < 3 || linkA_.element >= part[2] ||
        std::uint64_t{entriesAt} + MapAttributeEntry::kSize * (linkA_.element + 1u) > size) {
      continue;  // no record for the element: the link is skipped in the sums
    }
    const MapAttributeEntry record = MapAttributeEntry::Decode(part + entriesAt + MapAttributeEntry::kSize * linkA_.element);
    // On false the sums collected so far are dropped: Finish is not reached, and the detail keeps
    // the length, speeds and delay it had.
    if (!measure_.Add(record, linkA_.id, detail)) {
      detail.classValues.RemoveAll();  // a link cars may not drive: the message no longer matters for routing
      ReleasePart(kAttributes);
      Enter(14);
      return kAdvanced;
    }
  }
  ReleasePart(kAttributes);
  measure_.Finish(*message_);
  Enter(14);
  return kAdvanced;
}

int TmcLocationMatcher::SecondaryLink() {
  TrafficMessageDetail& detail = *message_->detail;
  const int d = Direction();
  std::uint32_t link = 0;
  bool ok = false;
  if (request_->CurrentRecord()->le != 0) {
    // The location where the walk stopped added no links, so the stretch's last link belongs to
    // the one before, in cursor B. If the walk did not move, B is empty and A is used.
    const LocationCursor& cursor = cursorB_.CurrentRecord() != nullptr ? cursorB_ : cursorA_;
    ok = cursor.LastPrimaryLink(d, link);
  } else {
    ok = cursorA_.FirstUnflaggedLink(d, link);
  }
  if (!ok) return Failure(4);
  linkB_.Decode(link);
  // linkB_ keeps the secondary end's link, because the name search moves linkA_ to other links and
  // blocks.
  linkA_ = linkB_;
  detail.firstLink = link;
  detail.firstLinkSet = 1;
  returnState_ = 15;
  // Set here because state 15 is entered from a wait, and Enter leaves the name walk as it is in
  // that case.
  namePos_ = kNameWalkStart;
  fallbackNameSet_ = false;
  return LocateLink(linkA_.blockId, kNames);
}

// Looks at one link per step, first the secondary end's own, then cursor A's links in the
// message's direction, and stops at the first preferred name. In direction 0 position -1 stands
// for link 0 and -2 for link 1, so with two links -3 ends the walk.
int TmcLocationMatcher::FindRoadName() {
  TrafficMessageDetail& detail = *message_->detail;
  const int d = Direction();
  std::uint32_t candidate = linkA_.id;
  if (namePos_ != kNameWalkStart && namePos_ != kNameWalkDone) {
    if (!(namePos_ >= 0 ? cursorA_.LinkAt(1, static_cast<std::uint32_t>(namePos_), candidate)
                        : cursorA_.LinkAt(0, static_cast<std::uint32_t>(~namePos_), candidate))) {
      candidate = linkA_.id;
    }
  }
  Link chosen;
  chosen.Decode(candidate);
  // A candidate in another block needs that block's names first. namePos_ is unchanged, so the
  // same candidate is taken up again after the load.
  if (chosen.blockId != linkA_.blockId || parts_[kNames] == nullptr) {
    ReleasePart(kNames);
    linkA_ = chosen;
    returnState_ = 15;
    return LocateLink(chosen.blockId, kNames);
  }
  linkA_.element = chosen.element;
  TmcLinkBlocks blocks;
  blocks.SetNames(parts_[kNames], cache_->GetDataSize(parts_[kNames]));
  const char* preferred = nullptr;
  char primary[TmcLinkBlocks::kNameSize] = {};
  blocks.ReadElementNames(linkA_.element, preferred, primary);
  if (preferred != nullptr) {
    CopyText(detail.roadNumber, preferred);
    detail.roadNumberPreferred = 1;
  } else if (namePos_ != kNameWalkDone) {
    // Keeps the first ordinary name found as a fallback. Later ordinary names do not replace it,
    // but a preferred one does.
    if (primary[0] != 0 && !fallbackNameSet_) {
      CopyText(detail.roadNumber, primary);
      detail.roadNumberPreferred = 0;
      fallbackNameSet_ = true;
    }
    const LocationRecordRef* current = cursorA_.CurrentRecord();
    const int n1 = current != nullptr ? current->location.LinkCount(1) : 0;
    const int n0 = current != nullptr ? current->location.LinkCount(0) : 0;
    if (d == 1) {
      namePos_ = namePos_ == kNameWalkStart ? 0 : namePos_ + 1;
      if (namePos_ >= n1) namePos_ = kNameWalkDone;
    } else {
      namePos_ = namePos_ == kNameWalkStart ? -1 : namePos_ - 1;
      if (-namePos_ > n0) namePos_ = kNameWalkDone;
    }
    return kAdvanced;
  }
  // The names are done: the secondary end's link gets its points.
  returnState_ = 16;
  const std::uint32_t held = linkA_.blockId;
  linkA_ = linkB_;
  // locator_ still describes the block whose names are held, so if it is linkB_'s block, geometry
  // can be loaded without another lookup. Otherwise the object has to be located again.
  if (held == linkB_.blockId) return LoadGeometry();
  ReleasePart(kNames);
  return LocateLinkForNames(linkB_.blockId);
}

int TmcLocationMatcher::SecondaryEnd() {
  TrafficMessageDetail& detail = *message_->detail;
  const int d = Direction();
  TmcMessageRecord* record = request_->CurrentRecord();
  MapPoint point;
  MapPoint neighbour;
  // The opposite choice to FirstLinkPoint: here the point where travel on the link begins is
  // wanted, which is the drawn start for direction 0. The heading runs from it towards the
  // neighbouring point.
  if (!LinkPoints(linkA_.direction == 0, point, neighbour)) return Failure(3);
  detail.position = std::make_unique<MapPoint>(point);
  detail.heading = static_cast<std::int16_t>(point.HeadingTo(neighbour));
  const LocationRecordRef* current = cursorA_.CurrentRecord();
  if (record->le != 0) {
    const char* name = current != nullptr ? current->location.Name() : nullptr;
    if (name == nullptr) return Failure(3);
    CopyText(detail.startLocation, name);
  }
  if (current != nullptr) {
    // The texts are chosen the other way round than in PrimaryNames: direction 1 took the second
    // text for the end road and takes the first for the start road.
    CopyText(detail.startRoad, d == 1 ? current->location.FirstText() : current->location.SecondText());
  }
  ReleaseParts();
  resume_ = false;
  // The comparison lets only the first message create a second one; when the second arrives here,
  // the record is finished.
  if (record->bothDirections != 0 && message_ == record->message.get()) {
    // The other direction's message starts where this one's extent ended and walks back.
    record->secondMessage = std::make_unique<TrafficMessage>(*record->message, true);
    if (record->secondMessage->detail == nullptr) record->secondMessage->detail = std::make_unique<TrafficMessageDetail>();
    message_ = record->secondMessage.get();
    LocationRecordRef* again = cursorA_.CurrentRecord();
    const std::uint16_t code = again != nullptr ? again->code : cursorA_.GetCode();
    // Protects the block of the record where the walk stopped, as the way back starts from it. The
    // blocks of the other records in both cursors are given back.
    LocationCursor keep;
    keep.AddRecord(again);
    ReleaseRecordBlocks(cursorB_, &keep);
    ReleaseRecordBlocks(cursorA_, &keep);
    cursorB_.Reset();
    cursorA_.Reset();
    cursorA_.AddRecord(again);
    cursorA_.SetCode(code);
    // State 6 is enough, since table, file and location are known. It sets steps_ to the full
    // extent again, and Direction now gives the opposite value because message_ has changed.
    Enter(6);
    return kAdvanced;
  }
  Enter(20);
  return kAdvanced;
}
