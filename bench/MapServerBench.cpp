// Nearest-road matching: how many nearest-road requests the map data server answers per second,
// on a grid town written by the map file writer and on real maps (random points inside their
// bounds): the two OpenStreetMap extracts of the shared data, compiled by the map compiler when
// the benchmark starts, or the map region file that VELOMAR_BENCH_MAP names. The blocks come from
// memory and stay in the block cache after the first queries, so this measures the index search,
// the element scan and the choice, not the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/MapFileList.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/WorkerFactory.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "engine/map/MemoryBudgetCache.h"
#include "engine/mapserver/MapDataServer.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class BenchLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    return 1;
  }
  int Unlock() override {
    mutex_.unlock();
    return 1;
  }

 private:
  std::recursive_mutex mutex_;
};

class BenchLocks : public LockFactory {
 public:
  Lockable* CreateLock() override { return new BenchLock; }
  RwLock* CreateRwLock() override { return nullptr; }
};

// Reads from memory finish within the call, so no request ever waits for the worker.
class IdleWorker : public WorkerHandle {
 public:
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {}
  void Wake() override {}
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
};

class IdleWorkers : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask*) override { return new IdleWorker; }
};

class HeapPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void* Reallocate(void* block, std::size_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
};

class MemoryFileList : public MapFileList {
 public:
  explicit MemoryFileList(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t GetCount() override { return 1; }
  int Open(std::uint32_t) override { return kDone; }
  int Close(std::uint32_t) override { return kDone; }
  int Read(std::uint32_t, void* destination, std::uint32_t offset, std::uint32_t, std::uint32_t size,
           std::uint32_t* bytesRead, std::uint32_t) override {
    if (offset >= bytes_.size()) return kFailed;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(destination, bytes_.data() + offset, n);
    *bytesRead = static_cast<std::uint32_t>(n);
    return kDone;
  }
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t, std::uint64_t& size) override {
    size = bytes_.size();
    return kDone;
  }
  int CancelRead(std::uint32_t) override { return kDone; }
  void Sleep(std::uint32_t) override {}

 private:
  Bytes bytes_;
};

constexpr int kBlocksPerSide = 12;
constexpr int kBlockSize = 2000;  // map units
constexpr int kStreetsPerBlock = 6;

// A town of kBlocksPerSide x kBlocksPerSide blocks on level 0, each a grid of streets with a bend
// in every street, and one arterial block per four on level 2.
Bytes GridTown() {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(3);
  w.SetBlockIdBase(1);
  const int spacing = kBlockSize / kStreetsPerBlock;
  for (int bx = 0; bx < kBlocksPerSide; ++bx) {
    for (int by = 0; by < kBlocksPerSide; ++by) {
      MapBlockWriter b;
      const int x0 = bx * kBlockSize, y0 = by * kBlockSize;
      int node[kStreetsPerBlock][kStreetsPerBlock];
      for (int i = 0; i < kStreetsPerBlock; ++i) {
        for (int j = 0; j < kStreetsPerBlock; ++j) node[i][j] = b.AddNode(x0 + i * spacing + 20, y0 + j * spacing + 20);
      }
      for (int i = 0; i < kStreetsPerBlock; ++i) {
        for (int j = 0; j + 1 < kStreetsPerBlock; ++j) {
          const int bend = (i + j) % 3 * 10;
          b.AddRoad(node[i][j], node[i][j + 1], {.kind = 4, .name = "Street"},
                    {{x0 + i * spacing + 20 + bend, y0 + j * spacing + 20 + spacing / 2}});
          b.AddRoad(node[j][i], node[j + 1][i], {.kind = 4, .speedAgainst = 0, .name = "Lane"});
        }
      }
      MapBlockParts parts;
      if (!b.Build(parts)) std::abort();
      w.AddMapBlock(0, parts, {.compressAttributes = true, .compressGeometry = true});
    }
  }
  for (int bx = 0; bx < kBlocksPerSide; bx += 2) {
    for (int by = 0; by < kBlocksPerSide; by += 2) {
      MapBlockWriter b(10);
      const int x0 = bx * kBlockSize, y0 = by * kBlockSize + 1000;
      const int a = b.AddNode(x0, y0), c = b.AddNode(x0 + 2 * kBlockSize, y0);
      b.AddRoad(a, c, {.kind = 1, .name = "Arterial"});
      MapBlockParts parts;
      if (!b.Build(parts)) std::abort();
      w.AddMapBlock(2, parts);
    }
  }
  return w.Build();
}

struct ServerStack {
  explicit ServerStack(Bytes bytes) : files(std::move(bytes)) {
    set.Init(&files, &setLock, nullptr);
    set.Open();
    budget.SetBudget(4000000);
    cache.Init();
    server.SetMapFiles(set.GetInfo());
    server.SetBlockCache(&cache);
    server.CreateServices(&locks, &workers);
    server.Connect();
  }
  ~ServerStack() {
    server.Disconnect();
    server.CancelAll();
  }
  bool Usable() const { return set.GetInfo()->IsUsable(); }

  MemoryFileList files;
  BenchLock setLock, budgetLock, mainLock, releaseLock;
  HeapPool pool;
  MapFileSet set;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  BenchLocks locks;
  IdleWorkers workers;
  MapDataServer server;
};

class NoCallback : public NavJobCallback {
 public:
  void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
};

void RunQueries(benchmark::State& state, ServerStack& stack, const IntRect& bounds, std::int16_t heading) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> xs(bounds.left, bounds.right), ys(bounds.bottom, bounds.top);
  std::vector<MapPoint> points;
  for (int i = 0; i < 4096; ++i) points.emplace_back(xs(random), ys(random));
  NoCallback callback;
  std::size_t next = 0, found = 0, pending = 0;
  for (auto _ : state) {
    int flag = 0;
    NearestRoadResultArray* results = nullptr;
    const MapPoint& p = points[next++ % points.size()];
    if (stack.server.SubmitNearestRoad(p, heading, 0, &flag, &results, &callback, nullptr, 0, 0) != 0) ++pending;
    if (flag == 0) ++found;
    MapDataServer::FreeResultArray(results);
  }
  if (pending != 0) state.SkipWithError("a request waited although every read finishes at once");
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(1, state.iterations()));
}

void BM_NearestRoadGridTown(benchmark::State& state) {
  static const Bytes town = GridTown();
  ServerStack stack(town);
  const IntRect bounds(0, kBlocksPerSide * kBlockSize - 1, kBlocksPerSide * kBlockSize - 1, 0);
  RunQueries(state, stack, bounds, static_cast<std::int16_t>(state.range(0)));
}
BENCHMARK(BM_NearestRoadGridTown)->Arg(MapDataServer::kNoHeading)->Arg(90);

// Beside the checkout, or beside a folder above it (a worktree of the checkout).
std::string Extract(const char* file) {
  std::string dir = VELOMAR_SOURCE_DIR;
  for (int up = 0; up < 3; ++up, dir += "/..") {
    const std::string candidate = dir + "/../shared/data/osm/" + file;
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return file;
}

// The bytes of a compiled extract (compiled once per run), or of the file VELOMAR_BENCH_MAP names.
Bytes RealMap(const char* extract, std::string& error) {
  std::string path;
  if (const char* named = std::getenv("VELOMAR_BENCH_MAP")) {
    path = named;
  } else {
    path = (std::filesystem::temp_directory_path() / (std::string("mapserver-bench-") + extract + ".psf")).string();
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {Extract(extract)};
    options.output = path;
    CompileSummary summary;
    if (!compiler.Compile(options, summary)) {
      error = "compiling " + std::string(extract) + ": " + compiler.Error();
      return {};
    }
  }
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) error = "cannot read " + path;
  return bytes;
}

void BM_NearestRoadRealMap(benchmark::State& state, const char* extract) {
  std::string error;
  Bytes bytes = RealMap(extract, error);
  if (bytes.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  ServerStack stack(std::move(bytes));
  const MapFileEntry* file = stack.set.GetInfo()->GetEntries().GetAt(0);
  if (!stack.Usable() || file == nullptr || file->GetHeader() == nullptr) {
    state.SkipWithError("the map file is not usable");
    return;
  }
  RunQueries(state, stack, file->GetHeader()->bounds, static_cast<std::int16_t>(state.range(0)));
}
BENCHMARK_CAPTURE(BM_NearestRoadRealMap, Neubrandenburg, "neubrandenburg-2016.osm.bz2")
    ->Arg(MapDataServer::kNoHeading)
    ->Arg(90);
BENCHMARK_CAPTURE(BM_NearestRoadRealMap, Liechtenstein, "liechtenstein-2013-08-03.osm.pbf")
    ->Arg(MapDataServer::kNoHeading)
    ->Arg(90);

}  // namespace

BENCHMARK_MAIN();
