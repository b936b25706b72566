// countrymap: a country-size OpenStreetMap extract made from a town extract (see
// tools/countrymap/README.md).
//   countrymap [INPUT] -o OUTPUT.osm.pbf [--grid COLUMNSxROWS]
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/countrymap/CountryMapWriter.h"

namespace {

// Returns the exit code of a bad command line, so that main can print the usage and leave in one
// statement; 1 is kept for a failed write.
int Usage() {
  std::fprintf(stderr, "usage: countrymap [INPUT] -o OUTPUT.osm.pbf [--grid COLUMNSxROWS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  std::string output;
  CountryMapOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last has no value: it fails this test, is no input either because of its
    // dash, and ends in Usage().
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--grid" && i + 1 < argc) {
      // "4x3" sets 4 columns and 3 rows; "4" alone converts one number and is refused.
      if (std::sscanf(argv[++i], "%dx%d", &options.columns, &options.rows) != 2) return Usage();
    } else if (!arg.empty() && arg[0] != '-') {
      // Replaces the default input; of several, the last one counts.
      input = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  // A steady clock, so that setting the system time during a run does not distort the seconds
  // printed.
  const auto start = std::chrono::steady_clock::now();
  CountryMapWriter writer;
  CountryMapFigures figures;
  if (!writer.Write(input, output, options, &figures)) {
    std::fprintf(stderr, "countrymap: %s\n", writer.Error().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %dx%d tiles, %llu nodes, %llu ways (%llu joins), %llu relations in %.1f s\n", output.c_str(),
              options.columns, options.rows, static_cast<unsigned long long>(figures.nodes),
              static_cast<unsigned long long>(figures.ways), static_cast<unsigned long long>(figures.joins),
              static_cast<unsigned long long>(figures.relations), seconds);
  return 0;
}
