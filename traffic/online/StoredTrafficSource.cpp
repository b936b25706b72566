/*
 * Loads a stored reply file, turns it into plain text and feeds that to the XML parser, whose
 * handler files the messages before ProcessPending runs the batch. With the compress flag on, the
 * file is a packed stream followed by four bytes that give the inflated size. The flag therefore
 * has to be set before Load.
 */
#include "traffic/online/StoredTrafficSource.h"

#include <memory>

#include "engine/EngineStorage.h"
#include "engine/ScopedLock.h"
#include "engine/XmlParser.h"
#include "traffic/online/MemoryCharSource.h"
#include "traffic/online/ReplyPart.h"
#include "traffic/tmc/MessageXmlHandler.h"

StoredTrafficSource::StoredTrafficSource(TrafficSourceManager* manager, TmcLocationResolver* resolver,
                                         TtiEventCatalog* eventTypes, LockFactory* lockFactory, EngineStorage* storage,
                                         XmlParser* parser, DecompressAdapter* compressor)
    : OnlineMessageSource(kSourceId, kCompatibleMask, manager, resolver, eventTypes, lockFactory, storage),
      parser_(parser),
      compressor_(compressor),
      storage_(storage),
      book_(lockFactory) {
  // The base class is constructed before book_, so the book can be handed over only here in the
  // body.
  SetBook(&book_);
}

// book_ is destroyed before the base class destructor runs, so the base's pointer to it is cleared
// first.
StoredTrafficSource::~StoredTrafficSource() {
  // The manager removed the source (and its messages) before; the book goes quietly.
  SetBook(nullptr);
}

bool StoredTrafficSource::Load() {
  MessageSource::Start(nullptr);
  const std::uint32_t size = storage_ != nullptr ? storage_->GetFileSize(kFileName) : 0;
  // A missing or empty file is a finished load without messages, not a failure.
  if (size == 0) {
    SendStatus(kStatusNoReply);
    SetState(kIdle);
    return true;
  }
  // A compressed file needs at least one byte besides its size field: 4 bytes are refused, 5 pass.
  if (size > kMaxFileBytes || (compressFlag_ != 0 && size <= 4)) {
    SendStatus(kStatusUnusable);
    return false;
  }
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
  std::uint32_t read = 0;
  if (!storage_->ReadFile(kFileName, bytes.get(), size, read) || read != size) return false;
  ReplyPartData text;
  if (compressFlag_ != 0) {
    // Lowest byte first: the final bytes 00 10 00 00 announce 4096 bytes of text.
    const std::uint32_t stored = static_cast<std::uint32_t>(bytes[size - 4]) |
                                 (static_cast<std::uint32_t>(bytes[size - 3]) << 8) |
                                 (static_cast<std::uint32_t>(bytes[size - 2]) << 16) |
                                 (static_cast<std::uint32_t>(bytes[size - 1]) << 24);
    if (stored == 0 || stored > kMaxTextBytes) {
      SendStatus(kStatusUnusable);
      return false;
    }
    text.SetData(std::move(bytes), static_cast<std::int32_t>(size - 4));
    text.uncompressedSize = stored;
    if (!text.Decompress(compressor_) || static_cast<std::uint32_t>(text.length) != stored) {
      SendStatus(kStatusUnusable);
      return false;
    }
  } else {
    text.SetData(std::move(bytes), static_cast<std::int32_t>(size));
  }
  if (parser_ != nullptr && GetXmlHandler() != nullptr) {
    MemoryCharSource source(reinterpret_cast<const char*>(text.GetData()), static_cast<std::uint32_t>(text.length));
    parser_->Parse(&source, GetXmlHandler(), GetXmlHandler());
  }
  return ProcessPending();
}
