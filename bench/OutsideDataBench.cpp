// Readers of outside data on large inputs of simple shapes, at 256 KB, 1 MB and 4 MB: a reader
// whose time grows linearly takes four times as long for each step; one that walks what it has
// read for every item takes sixteen times as long.
//   XmlAttributes   one start tag with distinct attribute names (every XML reader shares the table)
//   TourPlanAttributes  the same in the tour plan, read as the destination input reads it
//   TrafficMessageAttributes  the same in a message of a traffic message document (online reader)
//   EventTypes      the traffic event type file with distinct event codes
//   PoiTypes        the POI category file with distinct type ids
//   PoiCodes        one POI type with distinct single codes
//   PoiCategory     one search category naming every type, read and collected as a search does
//   PoiCategoryOfCodes  the same with a code for each type (the search merges their ranges)
//   RegistryText    registry text with one value line per value
//   RegistryTextInPieces  the same handed out in the odd pieces of a pipe or a socket (the counter
//                   "imported" is 1 when the last value arrived)
//   XmlOneHash, TourPlanOneHash, TrafficMessageOneHash  the attribute shapes above with names of
//                   one text hash (blocks of "ac" and "bB")
//   EventTypesOneBucket, PoiTypesOneBucket  ids chosen for one bucket of the growing id tables
//   PoiTypesMultiplesOf42043  type ids for one bucket of a prime table of 42043 buckets
//   PoiCategoryReversedRange  PoiCategoryOfCodes with one range whose codes are the wrong way round
//   PoiCategoryRefsMeetAtGrowth  types whose ids lie spread over the buckets of the id table until
//                   its last growth and then all share one (MeetingIds), and a category naming
//                   absent ids of that bucket, read and collected as a search does
//   PoiTypesDuplicateMeetAtGrowth  the same types, then one of them again and again (each looked up)
//   EventTypesDuplicateMeetAtGrowth  the traffic event type file with such codes, then one of them
//                   again and again (each replaces the one before)
//   PoiCategoryOneTypeManyTimes  one type with codes apart from each other, and a category naming it
//                   again and again, read and collected
//   EventTypesEveryPosition, EventTypesOneBucketEveryPosition  EventTypes and EventTypesOneBucket,
//                   then every type asked by position, as the engine's workers ask them
//   RoadIcons       the road number shield file with distinct keys (spread over the buckets)
//   RoadIconsOneBucket  the same with keys for one bucket of a hash table of ints at its last size
//                   (an int hashing to itself): multiples of its bucket count, of either sign
//   RoadIconVariants  one shield given many variants, the longest number first (each going
//                   before those read so far), then looked up by length (sizes: 40 bytes a variant)
//   PoiRanges       POI types each with a range of its own, then every range's first code looked up
//                   as the map view looks up each POI it draws
//   PoiRangesNested  the same with each range around the one before, each code a range's end
//   OnlineReplyInflating  an online traffic reply of parts that each inflate to 8 MB of messages;
//                   the size is that of the compressed parts, read as the source reads them
//   OnlineMessagesOneBucket  an online traffic message document whose message ids all fall into
//                   bucket 0 of the online book's pending and active tables, read into the book,
//                   located (one event each) and merged as a batch
//   SettingsFile    the settings file read at a start (SettingsStore), one value line per value
//   SettingsExport  the same settings written back as the settings file
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "destination/tourplan/TourPlanModel.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/SettingsStore.h"
#include "foundation/XmlReader.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "fuzz/PiecewiseReader.h"
#include "platform/Registry.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/PoiLayerManager.h"
#include "mapview/RoadIconFile.h"
#include "mapview/TtiLayerManager.h"
#include "platform/TestDeviceRoot.h"
#include "traffic/online/MemoryCharSource.h"
#include "traffic/online/ReplyPart.h"
#include "traffic/online/TtiHttpReply.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/tmc/MessageXmlHandler.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "traffic/tmc/TmcRecordSink.h"

namespace {

// Repeats make(i) until the text holds size bytes, between head and tail.
template <class Make>
std::string Fill(std::size_t size, const std::string& head, const std::string& tail, Make make) {
  std::string text = head;
  for (int i = 0; text.size() + tail.size() < size; ++i) text += make(i);
  return text + tail;
}

class Silent : public XmlContentHandler {
 public:
  void StartDocument() override {}
  void EndDocument() override {}
  void StartElement(const char*, const char*, const char*, const XmlAttributes*) override {}
  void EndElement(const char*, const char*, const char*) override {}
  void Characters(const char*) override {}
};

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Distinct attribute names.
std::string CountedName(int i) { return "a" + std::to_string(i); }

// Distinct names of 17 blocks "ac" or "bB": the text hash h * 33 + c gives "ac" and "bB" the same
// value, so it gives all of them one.
std::string OneHashName(int i) {
  std::string name;
  for (int b = 0; b < 17; ++b) name += (i >> b & 1) != 0 ? "bB" : "ac";
  return name;
}

// A start tag that opens with head and closes with tail, distinct attribute names between.
std::string AttributeTag(std::size_t size, const std::string& head = "<e", const std::string& tail = "/>",
                         std::string (*name)(int) = CountedName) {
  return Fill(size, head, tail, [name](int i) { return " " + name(i) + "=\"1\""; });
}

// Count ids (decimal, 10 digits) that put as many of them in one bucket of a growing map of the
// given first bucket count as 31-bit ids allow (bucket: (id >> 4) mod count), once the map has its
// last size: first the others, distinct, then those (the table grows no more while they come).
std::vector<std::string> OneBucketIds(std::size_t count, std::uint32_t buckets) {
  while (count > 2u * buckets) buckets = buckets * 4 + 1;
  std::vector<std::string> shared;
  const std::uint64_t multiples = (std::uint64_t{1} << 27) / buckets;
  for (std::uint64_t k = 0; k < multiples && shared.size() < count; ++k) {
    for (std::uint64_t low = 0; low < 16 && shared.size() < count; ++low) {
      shared.push_back(std::to_string((k * buckets << 4) | low));
    }
  }
  std::vector<std::string> ids;
  for (std::uint64_t k = 0; ids.size() + shared.size() < count; ++k) ids.push_back(std::to_string((k * 7 + 1) << 4 | 1));
  ids.insert(ids.end(), shared.begin(), shared.end());
  for (std::string& id : ids) id.insert(0, 10 - id.size(), '0');
  return ids;
}

// An id as the files write it, 11 characters wide (sign or zero, then ten digits), so that a
// file's size gives its number of items.
std::string IdText(std::int32_t id) {
  std::string digits = std::to_string(id < 0 ? -std::int64_t{id} : std::int64_t{id});
  return (id < 0 ? "-" : "0") + std::string(10 - digits.size(), '0') + digits;
}

// Ids for a growing map of 17 buckets at first (bucket (id >> 4) mod count) that hold count keys:
// grown to its last size B from b = (B - 1) / 4, the map meets the first 2b + 1 of them with b
// buckets, 16 to a chain (hashes m * B fall into bucket m), and the last of them grows it, all into
// bucket 0 of B; no chain was long while they came. The others then spread over the other buckets.
// absent receives ids of bucket 0 that are not among them.
std::vector<std::string> MeetingIds(std::size_t count, std::vector<std::string>* absent = nullptr) {
  std::uint32_t b = 17;
  while (count > 2u * (4 * b + 1)) b = 4 * b + 1;
  const std::uint32_t grown = 4 * b + 1;
  const auto id = [](std::uint64_t hash, std::uint64_t low) { return IdText(static_cast<std::int32_t>(static_cast<std::uint32_t>(hash << 4 | low))); };
  std::vector<std::string> ids;
  std::uint64_t m = 0;
  for (; ids.size() < std::min<std::size_t>(count, 2u * b + 1); ++m) {
    for (std::uint64_t low = 0; low < 16 && ids.size() < 2u * b + 1; ++low) ids.push_back(id(m * grown, low));
  }
  for (std::uint64_t hash = 1; ids.size() < count; ++hash) {
    if (hash % grown == 0) continue;
    for (std::uint64_t low = 0; low < 16 && ids.size() < count; ++low) ids.push_back(id(hash, low));
  }
  // Ids up to 2^32 (as 32-bit numbers, some negative), enough to name many without repeats.
  for (; absent != nullptr && absent->size() < 65536 && (m + 1) * grown < (std::uint64_t{1} << 28); ++m) {
    for (std::uint64_t low = 0; low < 16; ++low) absent->push_back(id(m * grown, low));
  }
  return ids;
}

void BM_XmlAttributes(benchmark::State& state) {
  const std::string text = AttributeTag(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ScriptedReader input(text);
    Silent handler;
    XmlReader reader;
    reader.SetContentHandler(&handler);
    benchmark::DoNotOptimize(reader.Parse(&input));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_XmlAttributes)->Apply(Sizes);

void BM_XmlOneHash(benchmark::State& state) {
  const std::string text = AttributeTag(static_cast<std::size_t>(state.range(0)), "<e", "/>", OneHashName);
  for (auto _ : state) {
    ScriptedReader input(text);
    Silent handler;
    XmlReader reader;
    reader.SetContentHandler(&handler);
    benchmark::DoNotOptimize(reader.Parse(&input));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_XmlOneHash)->Apply(Sizes);

void TourPlan(benchmark::State& state, std::string (*name)(int)) {
  const std::string text = AttributeTag(static_cast<std::size_t>(state.range(0)),
                                        "<TourPlanModel><Mode value=\"2\"", "/></TourPlanModel>", name);
  for (auto _ : state) {
    ScriptedReader input(text);
    TourPlanModel model;
    benchmark::DoNotOptimize(model.ReadXml(input));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
void BM_TourPlanAttributes(benchmark::State& state) { TourPlan(state, CountedName); }
BENCHMARK(BM_TourPlanAttributes)->Apply(Sizes);
void BM_TourPlanOneHash(benchmark::State& state) { TourPlan(state, OneHashName); }
BENCHMARK(BM_TourPlanOneHash)->Apply(Sizes);

class RecordList : public TmcRecordSink {
 public:
  void AddRecord(std::unique_ptr<TmcMessageRecord> record) override { records.push_back(std::move(record)); }
  std::vector<std::unique_ptr<TmcMessageRecord>> records;
};

void TrafficMessage(benchmark::State& state, std::string (*name)(int)) {
  const std::string text = AttributeTag(
      static_cast<std::size_t>(state.range(0)),
      "<tmc ts=\"20240501_100000\"><mb c=\"1\" t=\"3\"><md mId=\"1\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" "
      "le=\"2\" ld=\"1\" loc=\"1001\"",
      "><evd i=\"0\" ec=\"101\"/></md></mb></tmc>", name);
  for (auto _ : state) {
    XmlParserAdapter parser;
    RecordList sink;
    MessageXmlHandler handler(&sink, true);
    MemoryCharSource source(text.data(), static_cast<std::uint32_t>(text.size()));
    parser.Parse(&source, &handler, &handler);
    benchmark::DoNotOptimize(sink.records.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
void BM_TrafficMessageAttributes(benchmark::State& state) { TrafficMessage(state, CountedName); }
BENCHMARK(BM_TrafficMessageAttributes)->Apply(Sizes);
void BM_TrafficMessageOneHash(benchmark::State& state) { TrafficMessage(state, OneHashName); }
BENCHMARK(BM_TrafficMessageOneHash)->Apply(Sizes);

// Counts the records and lets them go.
class CountingSink : public TmcRecordSink {
 public:
  void AddRecord(std::unique_ptr<TmcMessageRecord>) override { ++count; }
  std::size_t count = 0;
};

void BM_OnlineReplyInflating(benchmark::State& state) {
  // One part: 8 MB of messages, deflated (some 28 KB); as many such parts as the size holds, at
  // most the 64 a reply may list.
  const std::string messages =
      Fill(TtiHttpReply::kMaxUncompressedBytes - 256, "<tmc ts=\"20240501_100000\"><mb c=\"1\" t=\"3\">", "</mb></tmc>",
           [](int) {
             return "<md mId=\"1\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" le=\"2\" ld=\"1\" loc=\"1001\"><evd i=\"0\" "
                    "ec=\"101\"/></md>";
           });
  ZlibDecompressAdapter zlib;
  std::uint8_t* packed = nullptr;
  std::uint32_t packedSize = 0;
  if (zlib.Compress(packed, packedSize, reinterpret_cast<const std::uint8_t*>(messages.data()),
                    static_cast<std::uint32_t>(messages.size())) != 0) {
    state.SkipWithError("compress");
    return;
  }
  const std::string part(reinterpret_cast<const char*>(packed), packedSize);
  std::free(packed);
  const std::size_t parts = std::min<std::size_t>(64, std::max<std::size_t>(1, static_cast<std::size_t>(state.range(0)) / part.size()));
  std::string document = "<res r=\"150\"><d s=\"0\">";
  for (std::size_t k = 0; k < parts; ++k) {
    const std::size_t start = 1 + k * (part.size() + 1) + 1;
    document += "<s i=\"" + std::to_string(k) + "\" s=\"" + std::to_string(start) + "\" e=\"" +
                std::to_string(start + part.size() - 1) + "\" u=\"" + std::to_string(messages.size()) + "\" t=\"V\"/>";
  }
  document += "</d></res>";
  for (auto _ : state) {
    XmlParserAdapter parser;
    CountingSink sink;
    MessageXmlHandler handler(&sink, true);
    TtiHttpReply reply;
    {
      MemoryCharSource source(document.data(), static_cast<std::uint32_t>(document.size()));
      TtiResponseParser replyParser(&reply, &handler);
      if (parser.Parse(&source, &replyParser, &replyParser)) reply.valid = 0;
    }
    // What the source reads of the parts: nothing of a reply beyond the limit.
    if (reply.valid == 0 || !TtiHttpReply::PartsWithinLimit(reply.partList.get())) continue;
    for (int id = 0; id < reply.partList->GetSize(); ++id) {
      ReplyPartData data;
      std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[part.size()]);
      std::memcpy(bytes.get(), part.data(), part.size());
      data.SetData(std::move(bytes), static_cast<std::int32_t>(part.size()));
      data.uncompressedSize = (*reply.partList)[id].uncompressedSize;
      if (!data.Decompress(&zlib)) break;
      MemoryCharSource source(reinterpret_cast<const char*>(data.GetData()), static_cast<std::uint32_t>(data.length));
      parser.Parse(&source, &handler, &handler);
    }
    state.counters["records"] = static_cast<double>(sink.count);
  }
  state.counters["parts"] = static_cast<double>(parts);
  state.SetBytesProcessed(static_cast<std::int64_t>(parts * part.size()));
}
BENCHMARK(BM_OnlineReplyInflating)->Apply(Sizes);

// A source registered nowhere: the merge keeps its batch in the book alone.
class UnmanagedSource : public TrafficSource {
 public:
  UnmanagedSource() : TrafficSource(kOnlineId, kOnlineId, nullptr) {}
  int Start(TrafficArea*) override { return 0; }
  void Stop() override {}
  void ClearMessages() override {}
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}
  void HandBackMessage(std::int32_t) override {}
};

void BM_OnlineMessagesOneBucket(benchmark::State& state) {
  // Ids whose (id >> 4) is a multiple of 73 * 127: bucket 0 of both tables.
  const std::string text = Fill(
      static_cast<std::size_t>(state.range(0)), "<tmc ts=\"20240501_100000\"><mb c=\"1\" t=\"3\">", "</mb></tmc>",
      [](int i) {
        const std::int64_t id = (std::int64_t{i / 16} * 73 * 127) << 4 | (i % 16);
        return "<md mId=\"" + std::to_string(id) +
               "\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" le=\"2\" ld=\"1\" loc=\"1001\" crt=\"20240501100000\" "
               "ext=\"20240501120000\"><evd i=\"0\" ec=\"101\"/></md>";
      });
  for (auto _ : state) {
    OnlineMessageBook book(nullptr);
    {
      XmlParserAdapter parser;
      MessageXmlHandler handler(&book, true);
      MemoryCharSource source(text.data(), static_cast<std::uint32_t>(text.size()));
      parser.Parse(&source, &handler, &handler);
    }
    std::vector<TmcMessageRecord*> batch = book.TakePending();
    // What locating gives each record: a message with its event.
    for (TmcMessageRecord* record : batch) {
      record->message = std::make_unique<::TrafficMessage>();
      record->message->events.Add(TrafficEvent{0, 10, 101});
    }
    UnmanagedSource source;
    book.Merge(batch, &source);
    for (TmcMessageRecord* record : batch) delete record;
    state.counters["messages"] = book.GetActiveCount();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_OnlineMessagesOneBucket)->Apply(Sizes);

std::string EventTypeItem(const std::string& id) { return "<ttievent id=\"" + id + "\"><priority>3</priority></ttievent>"; }

// everyPosition: then every type asked by position.
void ParseEventTypes(benchmark::State& state, const std::string& text, bool everyPosition = false) {
  for (auto _ : state) {
    IconRegistryImpl registry;
    TtiLayerManager manager(&registry, nullptr);
    ScriptedReader input(text);
    benchmark::DoNotOptimize(manager.Parse(&input));
    for (std::int32_t i = 0; everyPosition && i < manager.GetCount(); ++i) {
      benchmark::DoNotOptimize(manager.GetEventTypeAt(i));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}

std::string EventTypeFile(std::size_t size) {
  return Fill(size, "<ttievents version=\"1\">", "</ttievents>", [](int i) { return EventTypeItem(std::to_string(i)); });
}

void BM_EventTypes(benchmark::State& state) { ParseEventTypes(state, EventTypeFile(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_EventTypes)->Apply(Sizes);

void BM_EventTypesEveryPosition(benchmark::State& state) {
  ParseEventTypes(state, EventTypeFile(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_EventTypesEveryPosition)->Apply(Sizes);

// Ids of 10 digits, as many as the size holds, for one bucket of a growing map of first buckets.
template <class Item>
std::string OneBucketFile(std::size_t size, const std::string& head, const std::string& tail, std::uint32_t buckets,
                          Item item) {
  const std::size_t count = (size - std::min(size, head.size() + tail.size())) / item("0000000000").size();
  const std::vector<std::string> ids = OneBucketIds(count, buckets);
  return Fill(size, head, tail, [&](int i) { return item(ids[static_cast<std::size_t>(i) % ids.size()]); });
}

std::string EventTypesOneBucketFile(std::size_t size) {
  return OneBucketFile(size, "<ttievents version=\"1\">", "</ttievents>", 17, EventTypeItem);
}

void BM_EventTypesOneBucket(benchmark::State& state) {
  ParseEventTypes(state, EventTypesOneBucketFile(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_EventTypesOneBucket)->Apply(Sizes);

void BM_EventTypesOneBucketEveryPosition(benchmark::State& state) {
  ParseEventTypes(state, EventTypesOneBucketFile(static_cast<std::size_t>(state.range(0))), true);
}
BENCHMARK(BM_EventTypesOneBucketEveryPosition)->Apply(Sizes);

void ParsePoi(benchmark::State& state, const std::string& text, bool collect) {
  for (auto _ : state) {
    IconRegistryImpl registry;
    PoiLayerManager manager(&registry, nullptr);
    ScriptedReader input(text);
    benchmark::DoNotOptimize(manager.Parse(&input));
    if (collect) {
      const PoiCategoryNode* root = manager.GetTree().FindCategory(PoiCategoryTree::kSearchByName);
      PoiTypeRangeList ranges;
      if (root != nullptr && root->GetChildCount() > 0) root->GetChild(0)->CollectTypeRanges(ranges);
      benchmark::DoNotOptimize(ranges.GetSize());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}

void BM_PoiTypes(benchmark::State& state) {
  ParsePoi(state,
           Fill(static_cast<std::size_t>(state.range(0)), "<poicategories version=\"1\"><types>", "</types></poicategories>",
                [](int i) { return "<type id=\"" + std::to_string(i) + "\"><priority>3</priority></type>"; }),
           false);
}
BENCHMARK(BM_PoiTypes)->Apply(Sizes);

void BM_PoiTypesOneBucket(benchmark::State& state) {
  ParsePoi(state,
           OneBucketFile(static_cast<std::size_t>(state.range(0)), "<poicategories version=\"1\"><types>",
                         "</types></poicategories>", 17,
                         [](const std::string& id) { return "<type id=\"" + id + "\"><priority>3</priority></type>"; }),
           false);
}
BENCHMARK(BM_PoiTypesOneBucket)->Apply(Sizes);

void BM_PoiTypesMultiplesOf42043(benchmark::State& state) {
  ParsePoi(state,
           Fill(static_cast<std::size_t>(state.range(0)), "<poicategories version=\"1\"><types>", "</types></poicategories>",
                [](int i) { return "<type id=\"" + std::to_string(42043 * (i + 1)) + "\"><priority>3</priority></type>"; }),
           false);
}
BENCHMARK(BM_PoiTypesMultiplesOf42043)->Apply(Sizes);

void BM_PoiCodes(benchmark::State& state) {
  ParsePoi(state,
           Fill(static_cast<std::size_t>(state.range(0)), "<poicategories version=\"1\"><types><type id=\"1\">",
                "</type></types></poicategories>",
                [](int i) { return "<code agent=\"ZAM\">" + std::to_string(i) + "</code>"; }),
           false);
}
BENCHMARK(BM_PoiCodes)->Apply(Sizes);

void BM_PoiCategory(benchmark::State& state) {
  // Half the file declares the types, the other half names each of them in one category.
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  std::string types = Fill(half, "<poicategories version=\"1\"><types>", "</types>",
                           [](int i) { return "<type id=\"" + std::to_string(i) + "\"/>"; });
  std::string search = Fill(half, "<search type=\"name\"><category id=\"1\">", "</category></search></poicategories>",
                            [](int i) { return "<type id=\"" + std::to_string(i) + "\"/>"; });
  ParsePoi(state, types + search, true);
}
BENCHMARK(BM_PoiCategory)->Apply(Sizes);

// firstType: a type of id -1 that the category names first (none when empty).
void PoiCategoryOfCodes(benchmark::State& state, const std::string& firstType) {
  // As PoiCategory, each type with a code of its own: the search merges all their ranges.
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  std::string types = Fill(half, "<poicategories version=\"1\"><types>" + firstType, "</types>", [](int i) {
    return "<type id=\"" + std::to_string(i) + "\"><code agent=\"ZAM\">" + std::to_string(2 * i) + "</code></type>";
  });
  std::string search = Fill(half,
                            "<search type=\"name\"><category id=\"1\">" +
                                std::string(firstType.empty() ? "" : "<type id=\"-1\"/>"),
                            "</category></search></poicategories>",
                            [](int i) { return "<type id=\"" + std::to_string(i) + "\"/>"; });
  ParsePoi(state, types + search, true);
}

void BM_PoiCategoryOfCodes(benchmark::State& state) { PoiCategoryOfCodes(state, ""); }
BENCHMARK(BM_PoiCategoryOfCodes)->Apply(Sizes);
void BM_PoiCategoryReversedRange(benchmark::State& state) {
  PoiCategoryOfCodes(state, "<type id=\"-1\"><codes agent=\"PSF\" begin=\"5\" end=\"1\"/></type>");
}
BENCHMARK(BM_PoiCategoryReversedRange)->Apply(Sizes);

// Items of the same size, as many as fit between head and tail: the first count of them made from
// ids, the rest from repeats.
std::string IdFile(std::size_t size, const std::string& head, const std::string& tail,
                   std::string (*item)(const std::string& id), const std::vector<std::string>& ids,
                   const std::vector<std::string>& repeats) {
  return Fill(size, head, tail, [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    return item(at < ids.size() ? ids[at] : repeats[(at - ids.size()) % repeats.size()]);
  });
}

// The number of items of the size of item that Fill puts between head and tail in share bytes.
std::size_t ItemsIn(std::size_t share, const std::string& head, const std::string& tail, const std::string& item) {
  return (share - std::min(share, head.size() + tail.size()) + item.size() - 1) / item.size();
}

std::string PoiTypeItem(const std::string& id) { return "<type id=\"" + id + "\"/>"; }

void BM_PoiCategoryRefsMeetAtGrowth(benchmark::State& state) {
  // Half the file declares the types, the other half names absent ids of their bucket in one
  // category: a search looks each of them up.
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  const std::string head = "<poicategories version=\"1\"><types>";
  std::vector<std::string> absent;
  const std::vector<std::string> ids = MeetingIds(ItemsIn(half, head, "</types>", PoiTypeItem(IdText(0))), &absent);
  const std::string types = IdFile(half, head, "</types>", PoiTypeItem, ids, {});
  const std::string search = IdFile(half, "<search type=\"name\"><category id=\"1\">", "</category></search></poicategories>",
                                    PoiTypeItem, {}, absent);
  ParsePoi(state, types + search, true);
}
BENCHMARK(BM_PoiCategoryRefsMeetAtGrowth)->Apply(Sizes);

void BM_PoiTypesDuplicateMeetAtGrowth(benchmark::State& state) {
  // Half the types have distinct ids, the other half repeat one of the first of them: one that
  // the growth put at the end of the shared bucket.
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string head = "<poicategories version=\"1\"><types>", tail = "</types></poicategories>";
  const std::vector<std::string> ids = MeetingIds(ItemsIn(size, head, tail, PoiTypeItem(IdText(0))) / 2);
  ParsePoi(state, IdFile(size, head, tail, PoiTypeItem, ids, {ids[0]}), false);
}
BENCHMARK(BM_PoiTypesDuplicateMeetAtGrowth)->Apply(Sizes);

void BM_EventTypesDuplicateMeetAtGrowth(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string head = "<ttievents version=\"1\">", tail = "</ttievents>";
  const std::vector<std::string> ids = MeetingIds(ItemsIn(size, head, tail, EventTypeItem(IdText(0))) / 2);
  ParseEventTypes(state, IdFile(size, head, tail, EventTypeItem, ids, {ids[0]}));
}
BENCHMARK(BM_EventTypesDuplicateMeetAtGrowth)->Apply(Sizes);

void BM_PoiCategoryOneTypeManyTimes(benchmark::State& state) {
  // Half the file gives type 1 its codes (2 apart, so that none merge), the other half names it
  // in one category again and again.
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  const std::string type = Fill(half, "<poicategories version=\"1\"><types><type id=\"1\">", "</type></types>",
                                [](int i) { return "<code agent=\"ZAM\">" + std::to_string(2 * i) + "</code>"; });
  const std::string search = Fill(half, "<search type=\"name\"><category id=\"1\">", "</category></search></poicategories>",
                                  [](int) { return std::string("<type id=\"1\"/>"); });
  ParsePoi(state, type + search, true);
}
BENCHMARK(BM_PoiCategoryOneTypeManyTimes)->Apply(Sizes);

std::string PoiRangeType(int id, std::uint32_t begin, std::uint32_t end) {
  return "<type id=\"" + IdText(id) + "\"><codes agent=\"ZAM\" begin=\"" + std::to_string(begin) + "\" end=\"" +
         std::to_string(end) + "\"/></type>";
}

// range(i): the codes of type i's range.
void PoiRanges(benchmark::State& state, std::pair<std::uint32_t, std::uint32_t> (*range)(int)) {
  const std::string text = Fill(static_cast<std::size_t>(state.range(0)), "<poicategories version=\"1\"><types>",
                                "</types></poicategories>", [range](int i) {
                                  const auto [begin, end] = range(i);
                                  return PoiRangeType(i, begin, end);
                                });
  for (auto _ : state) {
    IconRegistryImpl registry;
    PoiLayerManager manager(&registry, nullptr);
    ScriptedReader input(text);
    benchmark::DoNotOptimize(manager.Parse(&input));
    PoiTypeTable& table = manager.GetTypeTable();
    std::int64_t found = 0;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
      for (const PoiTypeRange& r : table.GetTypeAt(i)->GetRanges().Ranges()) {
        found += table.FindByCode(r.LowerCode(), 0) != nullptr;
        found += table.FindByCode(r.UpperCode(), 0) != nullptr;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}

void BM_PoiRanges(benchmark::State& state) {
  PoiRanges(state, [](int i) { return std::pair{4 * static_cast<std::uint32_t>(i), 4 * static_cast<std::uint32_t>(i) + 1}; });
}
BENCHMARK(BM_PoiRanges)->Apply(Sizes);

void BM_PoiRangesNested(benchmark::State& state) {
  PoiRanges(state, [](int i) {
    return std::pair{(1u << 20) - static_cast<std::uint32_t>(i), (1u << 20) + static_cast<std::uint32_t>(i)};
  });
}
BENCHMARK(BM_PoiRangesNested)->Apply(Sizes);

std::string RoadIconItem(const std::string& id) { return "<roadicon id=\"" + id + "\"/>"; }

// Ids for the buckets of a hash table of ints that holds count of them (an int hashes to itself):
// the others spread, then multiples of its last bucket count of either sign (each sign shares one
// bucket there), as many as 32 bits hold.
std::vector<std::string> IntTableOneBucketIds(std::size_t count) {
  std::unordered_map<std::int32_t, int> probe;
  for (std::size_t i = 0; i < count; ++i) probe.emplace(static_cast<std::int32_t>(i), 0);
  const auto buckets = static_cast<std::int64_t>(probe.bucket_count());
  std::vector<std::string> shared;
  for (std::int64_t m = buckets; m <= INT_MAX && shared.size() < count; m += buckets) {
    shared.push_back(IdText(static_cast<std::int32_t>(m)));
    if (shared.size() < count) shared.push_back(IdText(static_cast<std::int32_t>(-m)));
  }
  std::vector<std::string> ids;
  for (std::int64_t k = 1; ids.size() + shared.size() < count; ++k) {
    if (k % buckets != 0) ids.push_back(IdText(static_cast<std::int32_t>(k)));
  }
  ids.insert(ids.end(), shared.begin(), shared.end());
  return ids;
}

void ParseRoadIcons(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    RoadIconFile file(nullptr, nullptr);
    ScriptedReader input(text);
    benchmark::DoNotOptimize(file.Parse(&input));
    benchmark::DoNotOptimize(file.GetRoadIconSet()->GetCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}

void RoadIcons(benchmark::State& state, std::vector<std::string> (*ids)(std::size_t)) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string head = "<roadicons>", tail = "</roadicons>";
  ParseRoadIcons(state, IdFile(size, head, tail, RoadIconItem, ids(ItemsIn(size, head, tail, RoadIconItem(IdText(0)))), {}));
}

void BM_RoadIcons(benchmark::State& state) {
  RoadIcons(state, [](std::size_t count) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(IdText(static_cast<std::int32_t>(i)));
    return ids;
  });
}
BENCHMARK(BM_RoadIcons)->Apply(Sizes);

void BM_RoadIconsOneBucket(benchmark::State& state) { RoadIcons(state, IntTableOneBucketIds); }
BENCHMARK(BM_RoadIconsOneBucket)->Apply(Sizes);

void BM_RoadIconVariants(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0) / 40);
  for (auto _ : state) {
    RoadIconDefImpl definition(1);
    for (int i = 0; i < count; ++i) {
      RoadIconVariant variant;
      variant.imageId = i;
      variant.characters = static_cast<std::uint8_t>(255 - static_cast<std::int64_t>(i) * 256 / count);
      definition.AddVariant(variant);
    }
    for (int characters = 0; characters < 256; ++characters) benchmark::DoNotOptimize(definition.FindVariant(characters));
  }
  state.SetBytesProcessed(state.range(0));
}
BENCHMARK(BM_RoadIconVariants)->Apply(Sizes);

// UTF-16 little-endian with a byte-order mark, as the registry text files are written.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  return bytes;
}

std::string ValueLines(std::size_t size, const std::string& key) {
  return Utf16(Fill(size / 2, "KORVEX Veskar\r\n\r\n[HKEY_CURRENT_USER\\" + key + "]\r\n", "\r\n", [](int i) {
    return "\"Value" + std::to_string(i) + "\"=dword:0000001e\r\n";
  }));
}

void BM_RegistryText(benchmark::State& state) {
  const std::string bytes = ValueLines(static_cast<std::size_t>(state.range(0)), "Software\\KORVEX\\Bench");
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<ce::TestDeviceRoot>();
    state.ResumeTiming();
    ScriptedReader input(bytes);
    ImportRegistryText(input);
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_RegistryText)->Apply(Sizes);

void BM_RegistryTextInPieces(benchmark::State& state) {
  const std::string bytes = ValueLines(static_cast<std::size_t>(state.range(0)), "Software\\KORVEX\\Bench");
  // The name of the last value line, as the ASCII of its UTF-16.
  std::u16string last;
  for (std::size_t at = bytes.rfind(std::string("\"\0V", 3)) + 2; at + 1 < bytes.size() && bytes[at] != '"'; at += 2) {
    last.push_back(static_cast<char16_t>(bytes[at]));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<ce::TestDeviceRoot>();
    state.ResumeTiming();
    ScriptedReader input = PiecewiseReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ImportRegistryText(input);
    state.PauseTiming();
    ce::HKEY key = nullptr;
    bool imported = false;
    if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Bench", 0, ce::KEY_ALL_ACCESS, &key) == ce::ERROR_SUCCESS) {
      imported = ce::RegQueryValueEx(key, last.c_str(), nullptr, nullptr, nullptr, nullptr) == ce::ERROR_SUCCESS;
      ce::RegCloseKey(key);
    }
    state.counters["imported"] = imported ? 1 : 0;
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_RegistryTextInPieces)->Apply(Sizes);

// A device root whose settings folder holds a settings file of the given size.
std::unique_ptr<ce::TestDeviceRoot> SettingsRoot(std::size_t size) {
  auto root = std::make_unique<ce::TestDeviceRoot>();
  const std::filesystem::path nav = std::filesystem::path(root->HostFolder()) / "Nav";
  std::filesystem::create_directories(nav);
  std::ofstream(nav / "Velomar.reg", std::ios::binary) << ValueLines(size, "Software\\KORVEX\\Velomar\\Wendra_Routing");
  return root;
}

void BM_SettingsFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto root = SettingsRoot(static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    auto store = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Nav\\"), nullptr);
    state.PauseTiming();
    store.reset();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.range(0));
}
BENCHMARK(BM_SettingsFile)->Apply(Sizes);

void BM_SettingsExport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto root = SettingsRoot(static_cast<std::size_t>(state.range(0)));
    auto store = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Nav\\"), nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->Flush());
    state.PauseTiming();
    store.reset();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.range(0));
}
BENCHMARK(BM_SettingsExport)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
