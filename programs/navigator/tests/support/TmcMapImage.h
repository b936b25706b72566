// The default device image on the Neubrandenburg map compiled here with its own TMC location table,
// for the whole-program runs whose simulated FM receiver sends messages on the map's locations.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/DefaultDeviceImage.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/TmcLocations.h"
#include "tools/tests/support/CompiledExtract.h"

// Compiles the extract and makes the image in `image` with the compiled map. The map's one TMC
// table when it has at least `locations` locations; none when the extract is missing or compiles
// otherwise (no image is made then). `imageMade` tells whether the image was made.
inline std::optional<TmcDerivedTable> MakeTmcMapImage(const std::filesystem::path& image, std::size_t locations,
                                                      bool& imageMade) {
  imageMade = false;
  const std::string extract = ExtractPath("neubrandenburg-2016.osm.bz2");
  if (extract.empty()) return std::nullopt;
  MapCompilerOptions options;
  options.inputs = {extract};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  if (!compiler.Run(options, compilation) || compilation->tmcTables.size() != 1 ||
      compilation->tmcTables[0].locations.size() < locations) {
    return std::nullopt;
  }
  imageMade = MakeDefaultDeviceImage(image, compilation->writer.Build());
  return compilation->tmcTables[0];
}
