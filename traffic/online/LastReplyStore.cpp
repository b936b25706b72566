/*
 * Writes the active online messages out as XML text and starts the stored source that reads the
 * file back. Save goes through three stages: build the elements under the locks, turn them into
 * text, then write that text plain or packed. Load only passes on the compression setting and
 * starts the source, whose status reports come back through this object to the registered
 * listener. The same compression choice has to be used for saving and loading, since the file name
 * is the same for both forms.
 */
#include "traffic/online/LastReplyStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DecompressAdapter.h"
#include "engine/EngineStorage.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/online/XmlElement.h"
#include "traffic/online/XmlWriter.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

std::string TimeText(const DateTime& t) {
  // Fixed-width fields without separators: 5 March 2024, 07:08:09 becomes 20240305070809.
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// The table version as the reader can read it back: the writer escapes nothing.
std::string ReadableVersion(const char* ltv) {
  // Dropping the characters changes the version itself: A&B is stored, and later read, as AB. The
  // text must not be null.
  std::string out;
  for (const char* p = ltv; *p != 0; ++p) {
    if (*p != '"' && *p != '&' && *p != '<') out += *p;
  }
  return out;
}

XmlElement MessageElement(const OnlineMessageRecord& r) {
  XmlElement md("md");
  md.AddUIntAttribute("mId", static_cast<std::uint32_t>(r.mId));
  md.AddUIntAttribute("v", r.v);
  md.AddIntAttribute("p", r.message != nullptr ? r.message->priority : 0);
  md.AddUIntAttribute("ltc", r.ltc);
  md.AddUIntAttribute("ltn", r.ltn);
  md.AddTextAttribute("ltv", ReadableVersion(r.ltv).c_str());
  md.AddUIntAttribute("le", r.le);
  md.AddUIntAttribute("ld", r.ld);
  md.AddUIntAttribute("loc", r.loc);
  // A record without a message is still written, with priority 0 and 1970 for both times.
  const DateTime start = r.message != nullptr ? r.message->startTime : DateTime(1970, 1, 1, 0, 0, 0);
  const DateTime end = r.message != nullptr ? r.message->endTime : DateTime(1970, 1, 1, 0, 0, 0);
  md.AddTextAttribute("crt", TimeText(start).c_str());
  md.AddTextAttribute("ext", TimeText(end).c_str());
  for (int i = 0; i < r.events.GetSize(); ++i) {
    XmlElement evd("evd");
    evd.AddUIntAttribute("i", static_cast<std::uint32_t>(i));
    evd.AddUIntAttribute("ec", static_cast<std::uint32_t>(r.events[i].ec));
    evd.AddUIntAttribute("eq", static_cast<std::uint32_t>(r.events[i].eq));
    md.AddChild(evd);
  }
  return md;
}

}  // namespace

LastReplyStore::LastReplyStore(TrafficSourceManager* manager, TmcLocationResolver* resolver,
                               TtiEventCatalog* eventTypes, LockFactory* lockFactory, EngineStorage* storage,
                               XmlParser* parser, DecompressAdapter* compressor)
    : manager_(manager),
      compressor_(compressor),
      storedSource_(manager, resolver, eventTypes, lockFactory, storage, parser, compressor),
      storage_(storage) {
  // The stored source keeps this object's address, so the object must stay where it is for as long
  // as the source may report.
  storedSource_.statusListener = this;
}

bool LastReplyStore::Save(MessageBook& book, bool compress) {
  if (storage_ == nullptr) return false;
  XmlElement tmc("tmc");
  char stamp[16] = {};
  storage_->FormatTimestamp(stamp);
  // Forces an end to the text even if the formatter fills all 16 bytes.
  stamp[15] = 0;
  tmc.AddTextAttribute("ts", stamp);
  XmlElement mb("mb");
  std::uint32_t count = 0;
  std::vector<XmlElement> messages;
  // The store's lock is taken before ForEachActive takes the book's; code that needs both must
  // keep this order or risk a deadlock. The finished elements are collected inside, so the slower
  // text and file work can follow after the unlock.
  if (manager_ != nullptr) manager_->Lock();
  book.ForEachActive([&](const TmcMessageRecord& record) {
    ++count;
    // The cast is unchecked: the book passed in must hold online records only.
    messages.push_back(MessageElement(static_cast<const OnlineMessageRecord&>(record)));
  });
  if (manager_ != nullptr) manager_->Unlock();
  mb.AddUIntAttribute("c", count);
  for (XmlElement& md : messages) mb.AddChild(md);
  tmc.AddChild(mb);

  XmlWriter writer;
  // No line ends and no indent keep the whole document on one line.
  writer.format.writeCr = 0;
  writer.format.writeLf = 0;
  writer.format.indent = nullptr;
  std::unique_ptr<char[]> text = writer.Write(tmc);
  if (text == nullptr) return false;
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text.get()));
  // A file the loader would refuse is not written.
  if (length > StoredTrafficSource::kMaxTextBytes) return false;
  if (!compress) return storage_->WriteFile(StoredTrafficSource::kFileName, text.get(), length);
  if (compressor_ == nullptr) return false;
  // Data that does not shrink comes out slightly larger than it went in, hence one percent and 64
  // bytes on top: 10000 bytes of text get a buffer of 10164.
  std::uint32_t capacity = length + length / 100 + 64;
  auto* packed = static_cast<std::uint8_t*>(std::malloc(capacity));
  if (packed == nullptr) return false;
  if (compressor_->Compress(packed, capacity, reinterpret_cast<const std::uint8_t*>(text.get()), length) != 0) {
    std::free(packed);
    return false;
  }
  // The stream and its length go to the file in one write: written in two, a failure between them
  // left a stream without its length, which the loader refuses.
  std::vector<std::uint8_t> file(packed, packed + capacity);
  std::free(packed);
  // Appends the length of the unpacked text, lowest byte first: 1000 is written as E8 03 00 00.
  for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(length >> shift));
  return storage_->WriteFile(StoredTrafficSource::kFileName, file.data(), static_cast<std::uint32_t>(file.size()));
}

int LastReplyStore::Load(bool compress) {
  // Set before the start so that the source knows the file's form when it begins to read.
  storedSource_.SetCompressFlag(compress ? 1 : 0);
  return storedSource_.Start(nullptr);
}
