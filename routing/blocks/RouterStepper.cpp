/*
 * Drives a component's queries as a resumable state machine. Step alternates between StartNext,
 * which starts the next index query or neighbour job, and Continue, which registers what came back
 * and decides whether anything follows. neighbourMode_ goes from kServing through
 * kLoadingNeighbours to kResolving, and back when Finish clears it; active_ marks a started
 * request, pending_ one still waiting for map data. The lock guards this state against
 * OnRequestDone. Lock and allocator have to be set before Init, the seeds before a corridor square
 * query.
 */
#include "routing/blocks/RouterStepper.h"

#include <algorithm>
#include <cmath>

#include "engine/ClampedInt.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapIndexPage.h"
#include "routing/RouteCalcStatusSink.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/CachedRouteComponent.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/SearchSeedSetup.h"

namespace {
// The level sits in bits 21 to 23 of a block id: 0x00E00000 gives 7, 0x00600123 gives 3.
constexpr int kLevelShift = 21;
std::int32_t LevelOf(std::uint32_t blockId) { return static_cast<std::int32_t>((blockId >> kLevelShift) & 7); }
}  // namespace

RouterStepper::RouterStepper(RoutingBlockRegistry* registry) : RouterBase(registry) {}

RouterStepper::~RouterStepper() {
  Reset();
  // The registry's blocks come from this pool: they leave the registry before the pool goes.
  if (registry_ != nullptr && registry_->GetPool() == &pool_) {
    registry_->Clear();
    registry_->SetPool(nullptr);
  }
}

bool RouterStepper::Init() {
  ForgetAnswers();
  if (!Bind()) return false;
  if (pool_.GetAllocator() == nullptr) pool_.SetAllocator(allocator_);
  if (registry_->GetPool() == nullptr) registry_->SetPool(&pool_);
  // SetLock reaches the two searches only; the block set gets the lock here and in SetBlockCache,
  // so SetLock has to come first.
  blockSet_.Bind(cache_, lock_);
  return true;
}

void RouterStepper::Shutdown() {
  Reset();
  Cancel();
}

void RouterStepper::SetBlockCache(BlockCache* cache) {
  RouterBase::SetBlockCache(cache);
  blockSet_.Bind(cache, lock_);
  ForgetAnswers();
}

void RouterStepper::ForgetAnswers() {
  locations_.clear();
  neighbourIdLists_.clear();
  queryAnswers_.Clear();
  answersFiles_ = registry_ != nullptr ? registry_->GetMapFilesInfo() : nullptr;
}

// Runs before remembered answers are read, since they hold only for the files whose summary
// address is noted in answersFiles_. Passing one limit empties all three stores: 16384 locations
// stay, 16385 clear everything. Iterators into the stores do not survive that.
void RouterStepper::ForgetStaleAnswers() {
  const MapFilesInfo* files = registry_->GetMapFilesInfo();
  if (files != answersFiles_ || locations_.size() > kMaxRemembered || neighbourIdLists_.size() > kMaxRemembered ||
      queryAnswers_.Size() > kMaxRememberedQueries) {
    ForgetAnswers();
  }
}

RouterStepper::QueryKey RouterStepper::AreaKey(std::int32_t kind, std::int32_t level, const IntRect& r) {
  // The third slot is the capacity, 0 because an area search has none; the kind keeps a rectangle
  // and a corridor square with equal edges apart.
  return {kind, level, 0, r.left, r.top, r.right, r.bottom};
}

bool RouterStepper::Recall(const QueryKey& key, BlockRefArray& refs) {
  const BlockRefArray* known = queryAnswers_.Recall(key);
  if (known == nullptr) return false;
  refs = *known;
  return true;
}

int RouterStepper::LookUpObject(std::uint32_t id) {
  // RegisterObject files locations under the same masked id. A hit answers 0, like a lookup that
  // finished at once, so the caller needs no separate path.
  const auto known = locations_.find(id & MapBlockId::kMask);
  if (known != locations_.end()) {
    objectResult_ = known->second;
    objectFound_ = 1;
    return 0;
  }
  return lookup_.Start(id, &objectResult_, &objectFound_, 0, this);
}

// active_ stays set, which sends the next Step to Continue. The wake comes after the lock is
// released, because Step takes that lock first thing.
void RouterStepper::OnRequestDone() {
  {
    ScopedLock guard(lock_);
    pending_ = false;
  }
  if (wakeTarget_ != nullptr) wakeTarget_->WakeWorker();
}

// Leaves the neighbour mode and ids alone, so it can run between two neighbours of one component.
// A loaded block set has to be released beforehand: it was given the address of neighbourRecords_,
// which is emptied here.
void RouterStepper::ClearRequest() {
  stateKind_ = kBlockRequest;
  component_ = nullptr;
  refs_.clear();
  found_ = 0;
  areaResult_.clear();
  objectFound_ = 0;
  neighbourRecords_.clear();
  queryAnswers_.Drop();
  pending_ = false;
  active_ = false;
}

void RouterStepper::ClearNeighbours() {
  neighbourMode_ = kServing;
  neighbourList_.clear();
  neighbourIds_.clear();
  neighbourNext_ = 0;
  currentNeighbour_ = 0;
}

// The level-0 list and the remembered answers survive, ready for the next calculation.
void RouterStepper::Reset() {
  ScopedLock guard(lock_);
  search_.Cancel();
  lookup_.Cancel();
  if (blockSet_.IsRunning() || !neighbourRecords_.empty()) blockSet_.ReleaseOrCancel();
  ClearRequest();
  ClearNeighbours();
}

// StartNext calls this with the lock held and Reset takes it again, so lock_ has to be one that
// the same thread can take twice.
int RouterStepper::Fail() {
  Reset();
  return 4;
}

// Unlike Reset, takes no lock and leaves the block set alone: its callers arrive with no set
// loaded or loading.
void RouterStepper::Finish() {
  search_.Cancel();
  lookup_.Cancel();
  ClearRequest();
  ClearNeighbours();
}

// From (0, 0) to (60000, 0) the centre is (15000, 0) and the half side 40000, so x runs from
// -25000 to 55000 and y from -40000 to 40000. Below a distance of 15000 the minimum half side
// takes over. The differences are taken in double, as an int subtraction could overflow.
IntRect RouterStepper::CorridorSquare(const MapPoint& a, const MapPoint& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double cx = a.x + dx / 4, cy = a.y + dy / 4;
  const double h = std::max(2.0 * std::sqrt(dx * dx + dy * dy) / 3.0, double(kMinHalfSide));
  // Ends about 2^32 apart (a damaged map) give a square beyond the coordinate range: held to it.
  return IntRect(ClampToInt32(cx - h), ClampToInt32(cy + h), ClampToInt32(cx + h), ClampToInt32(cy - h));
}

int RouterStepper::Step(CachedRouteComponent* component, const std::uint32_t* blockId) {
  if (component == nullptr) return 4;
  {
    ScopedLock guard(lock_);
    // A search that has not reported yet is not finished: its results are not there.
    if (active_ && pending_) return 3;
  }
  // The neighbours' blocks are looked up one after the other within this call as long as each
  // answer comes at once (remembered, or from index pages already read): a call per neighbour
  // cost the calculator's worker a round, with every lock on its way, for each of them. Each
  // round takes one neighbour off the list, so the loop ends.
  int r = 1;
  do {
    // active_ still set means an earlier call started a request whose results are not registered
    // yet; that comes before anything new.
    if (active_) {
      r = Continue(component, blockId);
      if (r != 1) return r;
    }
    r = StartNext(component, blockId);
  } while (r == 1 && neighbourMode_ == kResolving);
  return r;
}

// All or nothing: each id must still lead to the very same block object before the first one is
// held, so a failed check leaves the component untouched.
bool RouterStepper::ReuseLevel0(CachedRouteComponent* component) {
  if (level0_.empty()) return false;
  for (RoutingBlock* b : level0_) {
    if (registry_->Find(b->blockId) != b) {
      level0_.clear();  // some block left the registry since: enumerate anew
      return false;
    }
  }
  for (RoutingBlock* b : level0_) Hold(component, b, true);
  return true;
}

int RouterStepper::StartNext(CachedRouteComponent* component, const std::uint32_t* blockId) {
  LockHolder guard(lock_);
  component_ = component;
  requestKind_ = component->kind;
  requestLevel_ = component->level;
  stateKind_ = kBlockRequest;
  int r = 0;
  // A key marked by a query that was never answered must not be filled with the blocks of this
  // one.
  queryAnswers_.Drop();
  ForgetStaleAnswers();
  const MapFilesInfo* info = registry_->GetMapFilesInfo();
  const std::uint32_t blockCount = info != nullptr && info->firstTotal > 0 ? static_cast<std::uint32_t>(info->firstTotal) : kMaxWholeLevel;
  if (neighbourMode_ == kResolving) {
    stateKind_ = kObjectLookup;
    requestLevel_ = LevelOf(currentNeighbour_);
    objectFound_ = 0;
    r = LookUpObject(currentNeighbour_);
  } else if (neighbourMode_ == kLoadingNeighbours) {
    stateKind_ = kNeighbourSet;
    neighbourRecords_.clear();
    // Only the blocks whose neighbour lists are not remembered are loaded.
    for (RoutingBlock* b : neighbourList_) {
      // When every list is remembered no record is added, r stays 0 and Continue follows without a
      // load.
      if (!neighbourIdLists_.contains(b->blockId)) neighbourRecords_.emplace_back(b->attributeKey);
    }
    if (!neighbourRecords_.empty()) {
      r = blockSet_.Load(neighbourRecords_.data(), static_cast<std::uint32_t>(neighbourRecords_.size()), 0, this,
                         kNeighbourOrder);
    }
  } else {
    switch (component->kind) {
      case RouteComponentBase::kInRect:
        if (component->area == nullptr) return Fail();
        areaResult_.clear();
        if (!Recall(AreaKey(component->kind, component->level, *component->area), areaResult_)) {
          r = search_.StartInRect(static_cast<std::uint32_t>(component->level), *component->area, &areaResult_, 0, this);
        }
        break;
      case RouteComponentBase::kNearest: {
        if (component->point == nullptr) return Fail();
        // A negative count is taken as 0, and then no search starts: Continue simply finds nothing
        // to register.
        const std::uint32_t capacity = static_cast<std::uint32_t>(std::max(component->count, 0));
        found_ = 0;
        if (capacity == 0) {
          refs_.clear();
        } else if (Recall({component->kind, component->level, component->count, component->point->x, component->point->y, 0, 0}, refs_)) {
          found_ = static_cast<std::uint32_t>(refs_.size());
        } else {
          // Sized in full beforehand, because the search gets a raw pointer and may write after
          // this call has answered 3; the array must not be resized while the request is pending.
          refs_.assign(capacity, BlockRef());
          r = search_.StartNearest(static_cast<std::uint32_t>(component->level), *component->point, refs_.data(), capacity, &found_, 0, this);
        }
        break;
      }
      case RouteComponentBase::kBlockOfObject:
        stateKind_ = kObjectLookup;
        objectFound_ = 0;
        r = LookUpObject(component->blockId);
        break;
      case RouteComponentBase::kWholeLevel: {
        if (component->level == 0 && ReuseLevel0(component)) {
          // Next is called without the lock here, as in Continue.
          guard.Release();
          bool more = component->Next();
          if (!more && !neighbourList_.empty()) {
            neighbourMode_ = kLoadingNeighbours;
            more = true;
          }
          if (more) return 1;
          Finish();
          return 0;
        }
        // Only levels 1 to 6 are capped: with a total of 85000, level 3 gets room for 60000
        // blocks, levels 0 and 7 for 85000. Without a positive total each level gets 60000.
        std::uint32_t capacity = component->level >= 1 && component->level <= 6 ? std::min(kMaxWholeLevel, blockCount) : blockCount;
        if (component->level == 0) level0_.clear();
        found_ = 0;
        if (Recall({component->kind, component->level, static_cast<std::int32_t>(capacity), 0, 0, 0, 0}, refs_)) {
          found_ = static_cast<std::uint32_t>(refs_.size());
        } else {
          refs_.assign(capacity, BlockRef());
          r = search_.StartEnumerate(static_cast<std::uint32_t>(component->level), refs_.data(), capacity, &found_, 0, this);
        }
        break;
      }
      case RouteComponentBase::kCorridorSquare: {
        if (seeds_ == nullptr || seeds_->GetStartComponent() == nullptr || seeds_->GetTargetComponent() == nullptr) return Fail();
        const MapPoint& start = seeds_->GetStartComponent()->GetStart();
        const MapPoint& destination = seeds_->GetTargetComponent()->GetDestination();
        if (component->GetId() == DestinationAreaComponent::kId) {
          square_ = CorridorSquare(destination, start);
        } else if (component->GetId() == CorridorComponent::kId) {
          square_ = CorridorSquare(start, destination);
        } else {
          return Fail();
        }
        areaResult_.clear();
        if (!Recall(AreaKey(component->kind, component->level, square_), areaResult_)) {
          r = search_.StartInRect(static_cast<std::uint32_t>(component->level), square_, &areaResult_, 0, this);
        }
        break;
      }
      default:
        return Fail();
    }
  }
  active_ = true;
  if (r == 1) {
    // Set while the lock is still held. OnRequestDone needs the same lock, so a quick completion
    // cannot clear the flag before it is set, which would leave Step answering 3 with no wake to
    // come.
    pending_ = true;
    return 3;
  }
  if (r != 0) return 1;
  guard.Release();
  return Continue(component, blockId);
}

// A block in use is returned as it stands, its keys not overwritten. Null means the pool gave no
// block; the callers then pass over that one and go on with the rest.
RoutingBlock* RouterStepper::Register(const BlockRef& ref, bool level0List) {
  RoutingBlock* block = registry_->Find(ref.blockId);
  if (block != nullptr && !registry_->IsKept(block)) return block;
  if (block != nullptr) {
    // Kept from the calculation before: taken up again as this query found it.
    static_cast<BlockRef&>(*block) = ref;
  } else {
    block = pool_.Take();
    if (block == nullptr) return nullptr;
    block->InitForUse(allocator_ != nullptr ? allocator_ : pool_.GetAllocator(), ref);
    registry_->Insert(ref.blockId, block);
  }
  if (level0List) level0_.push_back(block);
  return block;
}

// With flagKnown false a blockFlag of 0 proves nothing, so the block is followed anyway. The
// search through the list keeps each block in it once, and so its neighbour data is loaded once.
void RouterStepper::Hold(CachedRouteComponent* component, RoutingBlock* block, bool followNeighbours, bool flagKnown) {
  if (!component->Hold(block)) return;
  if (followNeighbours && (block->blockFlag != 0 || !flagKnown) &&
      std::find(neighbourList_.begin(), neighbourList_.end(), block) == neighbourList_.end()) {
    neighbourList_.push_back(block);
  }
}

void RouterStepper::RegisterFound(CachedRouteComponent* component) {
  const bool areaQuery = requestKind_ == RouteComponentBase::kInRect || requestKind_ == RouteComponentBase::kCorridorSquare;
  const BlockRef* refs = areaQuery ? areaResult_.data() : refs_.data();
  // found_ is held to the array's size, so a larger count cannot lead the loop past the end.
  const std::size_t n = areaQuery ? areaResult_.size() : std::min<std::size_t>(found_, refs_.size());
  if (areaQuery) {
    // Counts empty area queries in a row: results of 0, 0, 5 and 0 blocks leave it at 1, 2, 0 and
    // 1.
    if (n == 0) {
      ++component->cursor.emptyCount;
    } else {
      component->cursor.emptyCount = 0;
    }
  }
  if (search_.GetPagesMissed() == 0 && n <= kMaxRememberedBlocks) {
    queryAnswers_.Keep(refs, refs + n);
  } else {
    queryAnswers_.Drop();
  }
  // The companion query runs with requestLevel_ 7, so its blocks stay out of the level-0 list.
  const bool level0List = requestKind_ == RouteComponentBase::kWholeLevel && requestLevel_ == 0;
  for (std::size_t i = 0; i < n; ++i) {
    RoutingBlock* block = Register(refs[i], level0List);
    if (block != nullptr) Hold(component, block, true);
  }
}

void RouterStepper::RegisterObject(CachedRouteComponent* component) {
  if (objectFound_ == 0) return;
  BlockRef ref;
  ref.blockId = objectResult_.id;
  ref.attributeKey = objectResult_.partA;
  ref.geometryKey = objectResult_.partB;
  locations_.try_emplace(objectResult_.id & MapBlockId::kMask, objectResult_);
  RoutingBlock* block = Register(ref, false);
  // The object index does not tell whether the block lists neighbours: its list is read (an
  // empty one costs nothing). A block reached as a neighbour is not followed further.
  if (block != nullptr) Hold(component, block, neighbourMode_ != kResolving, false);
}

// Moves on before the lookup is made, so an id the object index does not find is not tried again.
bool RouterStepper::TakeNextNeighbour() {
  if (neighbourNext_ >= neighbourIds_.size()) return false;
  currentNeighbour_ = neighbourIds_[neighbourNext_++];
  return true;
}

// With ids 10, 20 and 30 and only 20 unknown, 10 goes through StartNext, this loop stops at 20,
// and 30 is registered here once 20 has been looked up. The stale check precedes the find because
// it may empty locations_.
void RouterStepper::RegisterRememberedNeighbours(CachedRouteComponent* component) {
  while (neighbourNext_ < neighbourIds_.size()) {
    ForgetStaleAnswers();
    const auto known = locations_.find(neighbourIds_[neighbourNext_] & MapBlockId::kMask);
    if (known == locations_.end()) return;
    currentNeighbour_ = neighbourIds_[neighbourNext_++];
    objectResult_ = known->second;
    objectFound_ = 1;
    RegisterObject(component);
    objectFound_ = 0;
  }
}

int RouterStepper::Continue(CachedRouteComponent* component, const std::uint32_t* blockId) {
  if (neighbourMode_ == kLoadingNeighbours) {
    {
      ScopedLock guard(lock_);
      // The loaded records follow the blocks without remembered lists, in the same order.
      std::size_t record = 0;
      for (RoutingBlock* b : neighbourList_) {
        auto list = neighbourIdLists_.find(b->blockId);
        if (list == neighbourIdLists_.end()) {
          if (record >= neighbourRecords_.size()) break;
          const BlockLoadEntry& e = neighbourRecords_[record++];
          // The record is used up although it holds no data, which keeps the later ones in step
          // with their blocks. No list is remembered, so a later calculation tries the load again.
          if (e.data == nullptr) continue;
          const MapAttributePart part(e.data, cache_ != nullptr ? cache_->GetDataSize(e.data) : 0);
          list = neighbourIdLists_.emplace(b->blockId, part.GetNeighbourIds()).first;
        }
        for (std::uint32_t id : list->second) {
          // Blocks in use need no lookup. They are held through the component directly, which
          // keeps them off neighbourList_ and ends the walk after one hop.
          if (RoutingBlock* known = registry_->FindInUse(id)) {
            component->Hold(known);
          } else {
            neighbourIds_.push_back(id);
          }
        }
      }
      // Several blocks can name the same neighbour: 7, 3, 7 becomes 3, 7, so each id is looked up
      // once.
      std::sort(neighbourIds_.begin(), neighbourIds_.end());
      neighbourIds_.erase(std::unique(neighbourIds_.begin(), neighbourIds_.end()), neighbourIds_.end());
      neighbourNext_ = 0;
      // The ids have been copied into neighbourIdLists_ by now, so the loaded data can go.
      if (!neighbourRecords_.empty()) blockSet_.ReleaseAll();
      ClearRequest();
      neighbourList_.clear();
    }
    if (!TakeNextNeighbour()) {
      Finish();
      return 0;
    }
    neighbourMode_ = kResolving;
    return 1;
  }
  {
    ScopedLock guard(lock_);
    if (stateKind_ == kBlockRequest) {
      RegisterFound(component);
    } else if (stateKind_ == kObjectLookup) {
      RegisterObject(component);
    }
    const std::int32_t kind = requestKind_;
    ClearRequest();
    requestKind_ = kind;
    // A neighbour's parts are mostly remembered (the last calculation resolved the same ones):
    // such neighbours need no call of their own, each with its rounds of the lock.
    if (neighbourMode_ == kResolving) RegisterRememberedNeighbours(component);
  }
  bool more = false;
  if (neighbourMode_ == kResolving) {
    more = TakeNextNeighbour();
  } else if (component->level != 0) {
    // component->level carries the progress between calls: a level-0 query runs on 0, then on 7,
    // and only then returns to 0 and moves on with Next. A level 3 query goes to Next directly.
    if (component->level == kCompanionLevel) component->level = 0;
    more = component->Next();
  } else {
    // Tested once the level-0 answer is registered, before level 7 is asked. A null blockId or one
    // of another level skips the test.
    if (requestKind_ == RouteComponentBase::kCorridorSquare && blockId != nullptr && LevelOf(*blockId) == 0 &&
        registry_->FindInUse(*blockId) == nullptr) {
      if (statusSink_ != nullptr) statusSink_->ReportStatus(3);
      return Fail();
    }
    // The same query once more on the level that goes with level 0.
    component->level = kCompanionLevel;
    more = true;
  }
  // neighbourList_ gathers blocks over all the component's queries, so their neighbour data is
  // loaded as one set after the last. The kServing test keeps a finished resolving round from
  // starting another.
  if (!more && neighbourMode_ == kServing && !neighbourList_.empty()) {
    neighbourMode_ = kLoadingNeighbours;
    more = true;
  }
  if (more) return 1;
  Finish();
  return 0;
}
