// Places the location reference of one TMC record (table, code, extent, direction) on the road
// links of the loaded maps and writes the result into its message's detail: the links of the
// stretch and their map blocks, the first and last link, the end points and heading, the names of
// both ends, the direction texts, the road number, the length, speeds and delay. A record with
// bothDirections gets a second message for the other direction.
//
// A state machine that the resolver's worker steps: Step answers 0 (call again), 1 (waiting for map
// data; the DataReadyListener hears when it has arrived), 2 (the record is done) or 3 (a status was
// stored in the request). Map data comes through the block cache and the object index, whose
// callbacks may arrive on their own threads; Step, Cancel and every callback hold the matcher's
// lock (re-entrant: a callback may also come inside the call that asked), and so does a code index
// loader's call for a node (it writes the lookup's result here). Each wait has a tag of
// its own that its completion carries back: a completion whose call had already begun when a
// cancel withdrew its wait may reach the matcher only after the next wait has begun, and is not
// taken for that one's.
//
// Status codes: 1 no map file has the table, 2 the code is in none of its files (or the file's
// table data cannot be read), 3 a location has no name or the secondary end's point cannot be
// computed, 4 no link can be taken or a location's first link has no point, 5 the object index
// does not know a link's block, 6 no record or no table occurrence (aborts the request).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"
#include "engine/map/BlockRef.h"
#include "engine/map/ObjectIndexLookup.h"
#include "traffic/tmc/LocationCursor.h"
#include "traffic/tmc/DataReadyListener.h"
#include "traffic/tmc/LocationRecordRef.h"
#include "traffic/tmc/TmcLinkMeasure.h"
#include "traffic/tmc/TmcLocationRequest.h"
#include "traffic/tmc/TmcTableOccurrence.h"

class Lockable;
class MapFilesInfo;
class TmcMessageRecord;
class TrafficMessage;

class TmcLocationMatcher {
 public:
  enum Answer : int { kAdvanced = 0, kWaiting = 1, kRecordDone = 2, kStatusStored = 3 };

  TmcLocationMatcher(const MapFilesInfo* files, BlockCache* cache);
  virtual ~TmcLocationMatcher();
  TmcLocationMatcher(const TmcLocationMatcher&) = delete;
  TmcLocationMatcher& operator=(const TmcLocationMatcher&) = delete;

  bool Start(Lockable* lock);
  // Withdraws a pending read, gives back everything held and forgets the tables found; returns once
  // no call of a block read, an object index page or a code index lookup for the matcher runs on
  // another thread, so the matcher and its lock may go. The caller holds no lock that such a call
  // takes (the matcher's).
  void Stop();
  // Withdraws a pending read, gives back everything held, back to state 0.
  void Cancel();
  int Step(TmcLocationRequest* request);

  void SetListener(DataReadyListener* listener) { listener_ = listener; }
  int GetState() const { return state_; }
  bool IsWaiting() const { return waiting_; }

 private:
  struct Link {
    std::uint32_t id = 0;
    std::uint32_t blockId = 0;
    std::uint8_t element = 0;
    std::uint8_t direction = 0;  // 1: against the drawing order (bit 27)
    void Decode(std::uint32_t linkId);
  };
  enum Part : int { kAttributes = 0, kGeometry = 1, kNames = 2, kNoPart = -1 };
  // One callback object per kind of completion; it calls the matcher under its lock.
  class Callback : public NavJobCallback {
   public:
    Callback(TmcLocationMatcher* matcher, int kind) : matcher_(matcher), kind_(kind) {}
    void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

   private:
    TmcLocationMatcher* matcher_;
    int kind_;
  };
  enum CallbackKind : int { kPrimaryCode, kSecondaryCode, kLocationBlock, kObjectLocated, kBlockLoaded };

  int RunState();
  // Under the lock: withdraws the wait under way (its late call, if begun, finds no wait).
  void WithdrawWait();
  void Enter(int state);
  int Failure(int code);
  void ReleaseAll();
  void ReleaseParts();
  void ReleasePart(int part);
  void ReleaseDirectory(TmcTableOccurrence* occurrence);
  void ReleaseRecordBlocks(LocationCursor& cursor, const LocationCursor* keep);
  void MoveAToB();
  int Direction() const;

  // Loads: an answer of 0 means the completion already ran (its state is set).
  int LoadBlock(const BlockKey& key, const std::uint8_t** data, std::uintptr_t user, CallbackKind kind);
  int LoadPart(int part);
  int LocateObject(std::uint32_t blockId);
  int LocateLink(std::uint32_t blockId, int part);
  int LocateLinkForGeometry(std::uint32_t blockId);
  int LocateLinkForNames(std::uint32_t blockId);
  int LoadGeometry();
  int LookupCode(std::uint16_t code, bool primary, int next);
  int NewRecord(std::uint16_t code);
  int Completed(int kind, std::uintptr_t user, int result);
  // A new tag for the wait that begins.
  std::uintptr_t NextWaitTag();
  int OnCodeFound(bool primary);
  int OnLocationBlock(LocationRecordRef* record, int result);
  int OnObjectLocated();
  int OnBlockLoaded(int result);

  int FindTables();
  int NextOccurrence();
  bool FindFurtherOccurrence();
  int PrimaryNames();
  int FirstLinkPoint();
  int StepAlong();
  int MeasureLinks();
  int SecondaryLink();
  int FindRoadName();
  int SecondaryEnd();
  bool LinkPoints(bool atStart, MapPoint& point, MapPoint& neighbour) const;

  const MapFilesInfo* files_;
  BlockCache* cache_;
  Lockable* lock_ = nullptr;
  DataReadyListener* listener_ = nullptr;
  TmcLocationRequest* request_ = nullptr;
  TrafficMessage* message_ = nullptr;

  int state_ = 0;
  int returnState_ = 0;
  int status_ = 0;

  TmcTableCache tables_;
  TmcTableOccurrenceList* list_ = nullptr;
  TmcTableOccurrence* occurrence_ = nullptr;
  std::int32_t startIndex_ = 0;
  std::int32_t currentIndex_ = 0;
  std::int32_t secondaryIndex_ = 0;
  bool skip_ = false;

  std::uint8_t lookupResult_[4] = {};
  bool found_ = false;
  BlockHandle loadHandle_ = 0;
  // The pointer the block read in progress fills: the cache sets it to a raw block's buffer at
  // once, so a read that fails or is withdrawn must clear it (nothing is held behind it).
  const std::uint8_t** loadTarget_ = nullptr;
  int chainedPart_ = kNoPart;
  std::uint16_t loadCode_ = 0;
  bool primaryLookup_ = true;
  bool waiting_ = false;
  std::uintptr_t waitTag_ = 0;   // the tag of the wait under way; its completion carries it
  std::uintptr_t loadUser_ = 0;  // what the block read under way is for (Completed's user)
  const std::uint8_t* locationData_ = nullptr;  // a location block being read

  LocationCursor cursorA_;
  LocationCursor cursorB_;
  std::vector<std::unique_ptr<LocationRecordRef>> records_;  // every record either cursor lists
  Link linkA_;
  Link linkB_;

  ObjectIndexLookup objectLookup_;
  ObjectLocator locator_;
  std::uint8_t objectFound_ = 0;
  const std::uint8_t* parts_[3] = {nullptr, nullptr, nullptr};
  BlockKey partKeys_[3];
  std::uint32_t partOwner_[3] = {0, 0, 0};  // block id of the object each held part belongs to

  std::int32_t steps_ = 0;
  std::int32_t linkIndex_ = 0;
  std::int32_t namePos_ = 1000;
  bool resume_ = false;
  bool firstPass_ = true;
  bool fallbackNameSet_ = false;
  TmcLinkMeasure measure_;

  Callback primaryCodeCallback_{this, kPrimaryCode};
  Callback secondaryCodeCallback_{this, kSecondaryCode};
  Callback locationBlockCallback_{this, kLocationBlock};
  Callback objectCallback_{this, kObjectLocated};
  Callback blockCallback_{this, kBlockLoaded};
};
