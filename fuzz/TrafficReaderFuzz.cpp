// Harnesses of the traffic readers: the online traffic service's reply (its document, then the
// binary parts it announces, inflated and read as message documents), the stored last reply
// ("CurrentTTI.ttj", plain or compressed) replayed through the stored source into the store, and
// traffic message documents read by the online and the radio message reader.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/EngineWorker.h"
#include "app/FileSystemAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "app/tests/support/MemorySettings.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "traffic/online/LastReplyStore.h"
#include "traffic/online/MemoryCharSource.h"
#include "traffic/online/ReplyPart.h"
#include "traffic/online/TtiHttpReply.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tmc/MessageXmlHandler.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "traffic/tmc/TmcRecordSink.h"

namespace {

// Keeps what the message readers file, and touches it so that a dangling record shows.
class TouchingSink : public TmcRecordSink {
 public:
  void AddRecord(std::unique_ptr<TmcMessageRecord> record) override {
    touched += static_cast<std::size_t>(record->GetKey()) + record->events.GetSize();
    records.push_back(std::move(record));
  }
  std::vector<std::unique_ptr<TmcMessageRecord>> records;
  std::size_t touched = 0;
};

void ReadMessages(XmlParserAdapter& parser, MessageXmlHandler& handler, const char* text, std::uint32_t length) {
  MemoryCharSource source(text, length);
  parser.Parse(&source, &handler, &handler);
}

}  // namespace

int FuzzOnlineTrafficReply(const std::uint8_t* data, std::size_t size) {
  // The document ends at the first zero byte; the binary data follow it, as on the wire.
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t documentLength = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
  const std::uint8_t* binary = zero != nullptr ? zero + 1 : data + size;
  const std::size_t binaryLength = size - documentLength - (zero != nullptr ? 1 : 0);

  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  TouchingSink sink;
  MessageXmlHandler messages(&sink, true);
  TtiHttpReply reply;
  {
    MemoryCharSource source(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(documentLength));
    TtiResponseParser handler(&reply, &messages);
    if (parser.Parse(&source, &handler, &handler)) reply.valid = 0;
  }
  if (reply.valid == 0 || reply.partList == nullptr || !TtiHttpReply::PartsWithinLimit(reply.partList.get())) return 0;
  // Each part as the source reads it: positions count from 1 in the binary data, the byte before
  // a part is its index.
  for (int id = 0; id < reply.partList->GetSize(); ++id) {
    const ReplyPart& listed = (*reply.partList)[id];
    if (listed.end == 0 || listed.end < listed.start || listed.start == 0 || listed.end > binaryLength) break;
    const std::uint32_t length = listed.end - listed.start + 1;
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[length]);
    std::memcpy(bytes.get(), binary + listed.start - 1, length);
    ReplyPartData part;
    part.SetData(std::move(bytes), static_cast<std::int32_t>(length));
    part.uncompressedSize = listed.uncompressedSize;
    part.kind = listed.kind;
    if (part.kind != ReplyPart::kV) break;
    if (part.uncompressedSize != 0 && !part.Decompress(&zlib)) break;
    if (part.GetData() != nullptr) {
      ReadMessages(parser, messages, reinterpret_cast<const char*>(part.GetData()),
                   static_cast<std::uint32_t>(part.length));
    }
  }
  return 0;
}

int FuzzStoredTrafficReply(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses how the file is read (compressed when odd); the rest is the file.
  if (size == 0) return 0;
  const bool compressed = (data[0] & 1) != 0;
  const ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter folder(&settings);
  ce::CreateDirectory(u"\\TTI", nullptr);
  folder.SetFolder(u"\\TTI");
  folder.SetSection(u"Wendra_TTI");
  if (size > 1 && !folder.WriteFile(StoredTrafficSource::kFileName, data + 1, static_cast<std::uint32_t>(size - 1))) {
    return 0;
  }
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack stack;
  ScriptedResolver resolver(&locks);
  resolver.SetWorker(new memorymap::IdleWorker);
  if (!resolver.Start()) return 0;
  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  {
    LastReplyStore store(&stack.manager, &resolver, &catalog, &locks, &folder, &parser, &zlib);
    store.Load(compressed);
    // Every record located, decoded and merged into the store.
    for (int i = 0; i < 100000 && resolver.ProcessOne(); ++i) {
    }
    for (TrafficMessage* message : stack.StoreMessages()) message->events.GetSize();
    stack.manager.RemoveSource(&store.GetStoredSource());
  }
  resolver.Stop();
  return 0;
}

int FuzzTrafficMessages(const std::uint8_t* data, std::size_t size) {
  XmlParserAdapter parser;
  for (const bool online : {true, false}) {
    TouchingSink sink;
    MessageXmlHandler handler(&sink, online);
    ReadMessages(parser, handler, reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size));
  }
  return 0;
}
