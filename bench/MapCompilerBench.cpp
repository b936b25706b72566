// The map compiler on the two real extracts: the time of a whole compile (reading, tiling,
// compressing, writing), its peak memory (measured in a child process that compiles once) and the
// size of the map region file, and what the search data add (time of the places and search stages,
// bytes of the area records and name indexes). Goal for Neubrandenburg: under 5 s and under 1.71 MB
// (the same extract as .osm.pbf).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/mapc/MapCompiler.h"
#include "tools/SharedDataFile.h"

namespace {

// Beside the checkout, or beside a folder above it (a worktree of the checkout).
std::string Input(const char* file) {
  const std::string found = FindSharedDataFile(VELOMAR_SOURCE_DIR, std::string("osm/") + file);
  return !found.empty() ? found : std::string(file);
}

std::string Output(const char* file) {
  return (std::filesystem::temp_directory_path() / (std::string("mapc-bench-") + file + ".psf")).string();
}

bool CompileOnce(const char* file, CompileSummary& summary) {
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {Input(file)};
  options.output = Output(file);
  return compiler.Compile(options, summary);
}

// Peak resident memory in KiB of the mapc program compiling the extract once (a process of its
// own: the compiler's reading threads do not survive a fork of this one).
long PeakMemoryKiB(const char* file) {
  const std::string input = Input(file), output = Output(file);
  const char* argv[] = {MAPC_PATH, input.c_str(), "-o", output.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, MAPC_PATH, &quiet, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_CompileExtract(benchmark::State& state, const char* file) {
  const long peak = PeakMemoryKiB(file);
  CompileSummary summary;
  for (auto _ : state) {
    if (!CompileOnce(file, summary)) {
      state.SkipWithError("the compile failed");
      return;
    }
  }
  std::filesystem::remove(Output(file));
  state.counters["output_bytes"] = static_cast<double>(summary.bytes);
  state.counters["peak_memory_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["road_blocks"] = static_cast<double>(summary.roadBlocks);
  // What the search data add: the time of the stages that find places and write them (and the
  // POI stage, which now finds addresses), the bytes of the area records and of the name indexes.
  double searchSeconds = 0;
  for (const auto& [stage, seconds] : summary.stageSeconds) {
    if (stage == "places" || stage == "search") searchSeconds += seconds;
    if (stage == "pois") state.counters["poi_stage_ms"] = seconds * 1000;
  }
  state.counters["search_data_ms"] = searchSeconds * 1000;
  state.counters["record_bytes"] = static_cast<double>(summary.recordBytes);
  state.counters["index_bytes"] = static_cast<double>(summary.indexBytes);
  state.counters["places"] = static_cast<double>(summary.places);
  state.counters["streets"] = static_cast<double>(summary.streets);
}

BENCHMARK_CAPTURE(BM_CompileExtract, neubrandenburg, "neubrandenburg-2016.osm.bz2")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CompileExtract, liechtenstein, "liechtenstein-2013-08-03.osm.pbf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
