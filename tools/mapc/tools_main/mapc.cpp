// mapc: compiles OpenStreetMap extracts (.osm, .osm.bz2, .osm.pbf) into one map region file.
//
//   mapc INPUT... -o OUT.psf [--region N] [--vehicle N] [--id-base N] [--tmc-table N]
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/TerminalText.h"

namespace {

const char kUsage[] = "usage: mapc INPUT... -o OUT.psf [--region N] [--vehicle N] [--id-base N] [--tmc-table N]\n";

bool ParseNumber(const char* text, std::uint32_t max, std::uint32_t& out) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && ptr != text && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  // The extract readers decode ahead of the compiler: at most a few blocks each instead of the
  // library's 20 raw and 20 decoded ones, which held about 50 MB beside a country's node locations
  // and bought no speed (the compiler is the slower side). Set before any thread starts; the
  // environment may still ask for more.
  setenv("OSMIUM_MAX_INPUT_QUEUE_SIZE", "4", 0);
  setenv("OSMIUM_MAX_OSMDATA_QUEUE_SIZE", "4", 0);
  MapCompilerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    std::uint32_t n = 0;
    if (arg == "-o" && hasValue) {
      options.output = argv[++i];
    } else if ((arg == "--region" || arg == "--vehicle") && hasValue) {
      if (!ParseNumber(argv[++i], 255, n)) {
        std::cerr << "mapc: " << arg << " needs a number from 0 to 255\n" << kUsage;
        return 2;
      }
      (arg == "--region" ? options.region : options.vehicle) = static_cast<std::uint8_t>(n);
    } else if (arg == "--id-base" && hasValue) {
      if (!ParseNumber(argv[++i], 0x7FFFF, n) || n == 0) {
        std::cerr << "mapc: --id-base needs a number from 1 to 524287\n" << kUsage;
        return 2;
      }
      options.idBase = n;
    } else if (arg == "--tmc-table" && hasValue) {
      if (!ParseNumber(argv[++i], 255, n) || n == 0) {
        std::cerr << "mapc: --tmc-table needs a number from 1 to 255\n" << kUsage;
        return 2;
      }
      options.tmcTable = static_cast<std::uint8_t>(n);
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "mapc: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      options.inputs.push_back(arg);
    }
  }
  if (options.inputs.empty() || options.output.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  options.tmcListing = options.output + ".tmc.txt";

  MapCompiler compiler;
  // Progress on a terminal: one line, rewritten, at most ten times a second.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  std::size_t shown = 0;
  if (terminal) {
    compiler.SetProgress([&](const std::string& text) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::milliseconds(100)) return;
      last = now;
      std::cerr << "\r" << text << std::string(shown > text.size() ? shown - text.size() : 0, ' ') << std::flush;
      shown = text.size();
    });
  }
  CompileSummary summary;
  const bool ok = compiler.Compile(options, summary);
  if (terminal && shown > 0) std::cerr << "\r" << std::string(shown, ' ') << "\r";
  if (!ok) {
    // Errors may name a place or a street (device text).
    std::cerr << "mapc: " << TerminalTextFromDevice(compiler.Error()) << "\n";
    return 1;
  }
  std::cout << options.output << ": " << summary << "\n";
  // Where the time went, for whoever watches the compile; logs keep the summary alone.
  if (terminal) {
    std::cerr << "stages:";
    for (const auto& [stage, seconds] : summary.stageSeconds) std::cerr << " " << stage << " " << std::fixed << std::setprecision(1) << seconds << " s";
    std::cerr << "\n";
  }
  // The streets' names are the map's device text; the terminal reads UTF-8.
  for (const HouseNumberNote& note : summary.houseNumberNotes) {
    std::cout << (note.kind == HouseNumberNote::kNoRoadNear ? "house numbers without a named road near them: "
                                                            : "house numbers without a leading number: ")
              << TerminalTextFromDevice(note.street) << " (" << note.addresses
              << (note.addresses == 1 ? " address)\n" : " addresses)\n");
  }
  std::cout << "house numbers: " << summary.houseNumbers << " placed, " << summary.houseNumbersInterpolated
            << " interpolated, " << summary.houseNumbersLeft << " dropped; " << summary.addressPoints
            << " addresses kept with their own position\n";
  return 0;
}
