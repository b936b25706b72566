// The records behind a message source's traffic messages: those received and waiting for the next
// batch (pending, by record key), those whose messages are registered with the source manager
// (active, by record key), an index from message id to active record, and the ids the manager
// handed back. The book decides what a record does when it arrives (joins or replaces a pending
// one) and when its batch is merged (adds, replaces or withdraws a message), and applies a batch to
// the manager in one change set.
//
// Locks: the book's lock guards the four maps. The store's lock (the manager's) is never requested
// while the book's lock is held: Merge and Clear leave the book's lock before they apply a batch to
// the manager and take it again afterwards. A thread that holds the store's lock may take the
// book's (the online source parses a reply under the store's lock): store → book. Merge compares a
// batch with the active records under both (store first), since the messages it replaces are in
// the store and their state is read there under the store's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/HashMap.h"
#include "traffic/tmc/TmcRecordSink.h"

struct KnownMessage;
class LockFactory;
class Lockable;
class TmcMessageRecord;
class TrafficMessage;
class TrafficSource;

class MessageBook : public TmcRecordSink {
 public:
  struct Buckets {
    std::uint32_t byId;
    std::uint32_t active;
    std::uint32_t pending;
    std::uint32_t handedBack;
  };

  MessageBook(LockFactory* lockFactory, const Buckets& buckets);
  // Deletes every record still held; the manager is not told (the source's Clear does that).
  ~MessageBook() override;
  MessageBook(const MessageBook&) = delete;
  MessageBook& operator=(const MessageBook&) = delete;

  // Takes the record over: it becomes pending, or its new events join the pending record of its
  // key, or (a withdrawal) it replaces that pending record.
  void AddRecord(std::unique_ptr<TmcMessageRecord> record) override;
  // Every pending record in iteration order; pending becomes empty and the caller owns them.
  std::vector<TmcMessageRecord*> TakePending();
  // The manager removed that message: its record goes at the next merge or clear.
  void HandBack(std::int32_t id);
  // Applies a finished batch. Records moved into the book leave a null entry in the list; what is
  // left (withdrawn, passed over, without events) stays the caller's.
  bool Merge(std::vector<TmcMessageRecord*>& list, TrafficSource* source);
  // Every message of the book leaves the manager; every record is deleted.
  void Clear(TrafficSource* source);
  // Appends the ids of the active records' messages whose service level shares a bit with the mask
  // (the second message's too for a record of both directions).
  void CollectIds(std::int32_t mask, std::vector<std::int32_t>& ids);
  // The messages leave the manager, then their records are dropped.
  void RemoveFromManager(const std::vector<std::int32_t>& ids, TrafficSource* source);
  // Puts a batch that could not be submitted back before the records that arrived meanwhile: an
  // older record of a key that is pending again takes the newer record's further events, and is
  // dropped when the newer one is a withdrawal.
  void ReturnPending(std::vector<TmcMessageRecord*>& list);

  // Counts for tests and the stored reply.
  int GetPendingCount();
  int GetActiveCount();
  // The most keys a look-up in any of the book's maps compares at worst.
  int GetWorstLookup();
  // The active records in iteration order (valid while nothing changes the book).
  std::vector<TmcMessageRecord*> GetActiveRecords();
  TmcMessageRecord* FindById(std::int32_t id);
  // Calls visit for every active record in iteration order with the book's lock held.
  void ForEachActive(const std::function<void(const TmcMessageRecord&)>& visit);
  Lockable* GetLock() const { return lock_.get(); }

 protected:
  // With the lock held.
  bool IsHandedBack(std::int32_t id) const;

 private:
  using RecordMap = HashMap<std::int32_t, TmcMessageRecord*, IntKeyTraits>;

  // With the lock held: drops the id's message from its record, and the record once none of its
  // messages is registered any more.
  bool RemoveById(std::int32_t id);
  // Without the book's lock, under the store's.
  void ApplyToManager(const std::vector<TmcMessageRecord*>* kept, const std::vector<std::int32_t>* removed,
                      TrafficSource* source);
  // With the lock held: the ids of every active record's messages.
  void CollectIdsLocked(std::int32_t mask, std::vector<std::int32_t>& ids);

  std::unique_ptr<Lockable> lock_;
  RecordMap byId_;
  RecordMap active_;
  RecordMap pending_;
  IntMap handedBack_;
};

// The radio source's book.
class TmcMessageBook : public MessageBook {
 public:
  explicit TmcMessageBook(LockFactory* lockFactory) : MessageBook(lockFactory, {443, 443, 73, 127}) {}
};

// The online source's book (and the stored reply's).
class OnlineMessageBook : public MessageBook {
 public:
  explicit OnlineMessageBook(LockFactory* lockFactory) : MessageBook(lockFactory, {127, 127, 73, 127}) {}
  // The service's id and version of every active record whose messages were not handed back, in
  // iteration order (copies: the records may go once the lock is left).
  void CollectKnownMessages(std::vector<KnownMessage>& known);
};

// Carries the state of a replaced message into its replacement: the reroute flags of a
// route-relevant message, the avoid flag, and shown and announced unless the situation got worse.
void CarryOverMessageState(const TrafficMessage& from, TrafficMessage& to);
