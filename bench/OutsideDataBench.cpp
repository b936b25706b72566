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
//   SettingsFile    the settings file read at a start (SettingsStore), one value line per value
//   SettingsExport  the same settings written back as the settings file
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/XmlParserAdapter.h"
#include "destination/tourplan/TourPlanModel.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/SettingsStore.h"
#include "foundation/XmlReader.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/PoiLayerManager.h"
#include "mapview/TtiLayerManager.h"
#include "platform/TestDeviceRoot.h"
#include "traffic/online/MemoryCharSource.h"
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

// A start tag that opens with head and closes with tail, distinct attribute names between.
std::string AttributeTag(std::size_t size, const std::string& head = "<e", const std::string& tail = "/>") {
  return Fill(size, head, tail, [](int i) { return " a" + std::to_string(i) + "=\"1\""; });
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

void BM_TourPlanAttributes(benchmark::State& state) {
  const std::string text = AttributeTag(static_cast<std::size_t>(state.range(0)),
                                        "<TourPlanModel><Mode value=\"2\"", "/></TourPlanModel>");
  for (auto _ : state) {
    ScriptedReader input(text);
    TourPlanModel model;
    benchmark::DoNotOptimize(model.ReadXml(input));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TourPlanAttributes)->Apply(Sizes);

class RecordList : public TmcRecordSink {
 public:
  void AddRecord(std::unique_ptr<TmcMessageRecord> record) override { records.push_back(std::move(record)); }
  std::vector<std::unique_ptr<TmcMessageRecord>> records;
};

void BM_TrafficMessageAttributes(benchmark::State& state) {
  const std::string text = AttributeTag(
      static_cast<std::size_t>(state.range(0)),
      "<tmc ts=\"20240501_100000\"><mb c=\"1\" t=\"3\"><md mId=\"1\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" "
      "le=\"2\" ld=\"1\" loc=\"1001\"",
      "><evd i=\"0\" ec=\"101\"/></md></mb></tmc>");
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
BENCHMARK(BM_TrafficMessageAttributes)->Apply(Sizes);

void BM_EventTypes(benchmark::State& state) {
  const std::string text =
      Fill(static_cast<std::size_t>(state.range(0)), "<ttievents version=\"1\">", "</ttievents>",
           [](int i) { return "<ttievent id=\"" + std::to_string(i) + "\"><priority>3</priority></ttievent>"; });
  for (auto _ : state) {
    IconRegistryImpl registry;
    TtiLayerManager manager(&registry, nullptr);
    ScriptedReader input(text);
    benchmark::DoNotOptimize(manager.Parse(&input));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EventTypes)->Apply(Sizes);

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

void BM_PoiCategoryOfCodes(benchmark::State& state) {
  // As PoiCategory, each type with a code of its own: the search merges all their ranges.
  const std::size_t half = static_cast<std::size_t>(state.range(0)) / 2;
  std::string types = Fill(half, "<poicategories version=\"1\"><types>", "</types>", [](int i) {
    return "<type id=\"" + std::to_string(i) + "\"><code agent=\"ZAM\">" + std::to_string(2 * i) + "</code></type>";
  });
  std::string search = Fill(half, "<search type=\"name\"><category id=\"1\">", "</category></search></poicategories>",
                            [](int i) { return "<type id=\"" + std::to_string(i) + "\"/>"; });
  ParsePoi(state, types + search, true);
}
BENCHMARK(BM_PoiCategoryOfCodes)->Apply(Sizes);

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
