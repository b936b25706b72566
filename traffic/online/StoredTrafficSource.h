// Replays the last online reply from the file "CurrentTTI.ttj": reads it (inflating it when
// compression is on), parses it with the host's XML parser into its own book and runs a batch like
// the online source. Id bit 4, compatibility mask 5: it stands beside the online source and
// displaces the others.
//
// Its locks (source and book) come from the online source's lock factory: the expiry's hand-back
// (user-interface thread), records filed while loading and the merge on the resolver's worker all
// touch the book.
#pragma once

#include <cstdint>

#include "traffic/sources/MessageBook.h"
#include "traffic/sources/MessageSource.h"

class DecompressAdapter;
class XmlParser;

class StoredTrafficSource : public OnlineMessageSource {
 public:
  static constexpr std::int32_t kSourceId = 4;
  static constexpr std::int32_t kCompatibleMask = 5;
  static constexpr const char* kFileName = "CurrentTTI.ttj";
  // Limits checked before anything is allocated: the file, and the text it inflates to.
  static constexpr std::uint32_t kMaxFileBytes = (4u << 20) + 4u;
  static constexpr std::uint32_t kMaxTextBytes = 4u << 20;
  // Statuses of a load.
  static constexpr std::int32_t kStatusUnusable = 9;
  static constexpr std::int32_t kStatusNoReply = 11;

  StoredTrafficSource(TrafficSourceManager* manager, TmcLocationResolver* resolver, TtiEventCatalog* eventTypes,
                      LockFactory* lockFactory, EngineStorage* storage, XmlParser* parser,
                      DecompressAdapter* compressor);
  ~StoredTrafficSource() override;

  // TrafficSource: Start loads the file.
  int Start(TrafficArea*) override { return Load() ? 1 : 0; }
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}

  // Reads, parses and processes the file. False when it cannot be read or used.
  bool Load();
  void SetCompressFlag(std::uint8_t flag) { compressFlag_ = flag; }
  OnlineMessageBook& GetOnlineBook() { return book_; }

 private:
  std::uint8_t compressFlag_ = 1;
  XmlParser* parser_;
  DecompressAdapter* compressor_;
  EngineStorage* storage_;
  OnlineMessageBook book_;
};
