// Keeps the online source's current messages in the file "CurrentTTI.ttj" of the traffic folder and
// replays them through its stored source. The file is one line of traffic message XML; with
// compression on, a zlib stream followed by the text's length (32 bits, little-endian).
//
// Every file Save writes loads again: a text beyond the loader's limit is not written. The writer
// escapes nothing, so a table version from the service loses any '"' and '&' on the way in.
#pragma once

#include <cstdint>

#include "traffic/online/StoredTrafficSource.h"
#include "traffic/sources/TrafficSource.h"

class MessageBook;

class LastReplyStore : public TrafficStatusListener {
 public:
  LastReplyStore(TrafficSourceManager* manager, TmcLocationResolver* resolver, TtiEventCatalog* eventTypes,
                 LockFactory* lockFactory, EngineStorage* storage, XmlParser* parser, DecompressAdapter* compressor);

  // Writes the book's active records; true when the file write succeeded. The tree is built under
  // the store's lock, then the book's: the records' messages are in the store, whose expiry shifts
  // their times under the store's lock. The file is written with neither held.
  bool Save(MessageBook& book, bool compress);
  // Loads the file through the stored source; its Start's answer.
  int Load(bool compress);

  // The stored source's reports go on to this listener (may be null).
  void SetListener(TrafficStatusListener* listener) { listener_ = listener; }
  void OnStatus(const TrafficSourceStatus& status) override {
    if (listener_ != nullptr) listener_->OnStatus(status);
  }
  void OnProgress(std::int32_t percent) override {
    if (listener_ != nullptr) listener_->OnProgress(percent);
  }

  StoredTrafficSource& GetStoredSource() { return storedSource_; }

 private:
  TrafficSourceManager* manager_;
  DecompressAdapter* compressor_;
  StoredTrafficSource storedSource_;
  EngineStorage* storage_;
  TrafficStatusListener* listener_ = nullptr;
};
