// The real OpenStreetMap extracts of the slow tests and the benchmarks, compiled by the map
// compiler. A compiled extract is kept in the build folder, beside the program asking for it, and
// compiled again only when the extract or that program (and so the compiler in it) is newer; a
// test program built with VELOMAR_COMPILED_EXTRACTS first reads those the build compiled. Test
// processes running side by side may compile at the same time: each writes a file of its own and
// moves it into place, so none reads a half-written map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/mapc/MapCompiler.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

// An extract: the repository's data/ copy, else the shared data beside the checkout or beside a
// folder above it (a worktree of the checkout). Empty when none is found.
inline std::string ExtractPath(const std::string& file) {
  const std::string dir = VELOMAR_SOURCE_DIR;
  if (std::filesystem::exists(dir + "/data/" + file)) return dir + "/data/" + file;
  return FindSharedDataFile(dir, "osm/" + file);
}

struct CompiledExtract {
  std::vector<std::uint8_t> bytes;  // empty when the extract is missing or did not compile
  std::string path;                 // the kept map file holding the bytes; empty when none was kept
  std::string error;
};

// worldRegion: the region the map serves; a map of another region than 0 is cached apart.
inline CompiledExtract CompileExtract(const std::string& file, std::uint8_t worldRegion = 0) {
  CompiledExtract map;
  const std::string extract = ExtractPath(file);
  if (extract.empty()) {
    map.error = "extract " + file + " not found";
    return map;
  }
#ifdef VELOMAR_COMPILED_EXTRACTS
  // The build compiled the extract for this test program (tools/mapc/CMakeLists.txt), again
  // whenever the extract or the compiler changed.
  if (worldRegion == 0) {
    const std::filesystem::path made =
        std::filesystem::path(VELOMAR_COMPILED_EXTRACTS) / (file.substr(0, file.find(".osm")) + ".psf");
    std::ifstream in(made, std::ios::binary);
    map.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!map.bytes.empty()) {
      map.path = made.string();
      return map;
    }
  }
#endif
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = TestProgramFolder() / "compiled-extracts";
  const std::string region = worldRegion == 0 ? std::string() : "-region" + std::to_string(worldRegion);
  const std::filesystem::path cache = folder / (file.substr(0, file.find(".osm")) + region + ".psf");
  auto read = [&](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    map.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !map.bytes.empty();
  };
  auto olderThanCache = [&](const std::filesystem::path& path) {
    std::error_code missing;
    const auto cacheTime = std::filesystem::last_write_time(cache, missing);
    if (missing) return false;
    const auto time = std::filesystem::last_write_time(path, missing);
    return !missing && time < cacheTime;
  };
  if (olderThanCache(extract) && olderThanCache(program) && read(cache)) {
    map.path = cache.string();
    return map;
  }
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path output = ProcessOwnPath(cache);
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {extract};
  options.output = output.string();
  options.region = worldRegion;
  CompileSummary summary;
  if (!compiler.Compile(options, summary)) {
    map.error = "compiling " + file + ": " + compiler.Error();
  } else if (!read(output)) {
    map.error = "cannot read " + output.string();
  } else {
    std::filesystem::rename(output, cache, error);
    if (!error) map.path = cache.string();
  }
  std::filesystem::remove(output, error);
  return map;
}

// The extract compiled with the TMC location table the compiler derives from its roads, for tests
// that place radio messages: the map written whole to mapFile, the table copied out. False when
// the extract is missing or does not compile, gives not exactly one table, or the file cannot be
// written. Not cached: a test running in a process of its own compiles again, and the file may be
// rewritten while another process reads it, so each caller names a file of its own.
inline bool CompileExtractWithTmcTable(const std::string& file, const std::string& mapFile, TmcDerivedTable& table) {
  const std::string extract = ExtractPath(file);
  if (extract.empty()) return false;
  MapCompilerOptions options;
  options.inputs = {extract};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  if (!compiler.Run(options, compilation) || compilation->tmcTables.size() != 1) return false;
  const std::vector<std::uint8_t> bytes = compilation->writer.Build();
  if (!WriteFileWhole(mapFile, bytes.data(), bytes.size())) return false;
  table = compilation->tmcTables[0];
  return true;
}
