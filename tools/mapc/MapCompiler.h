// The map compiler: runs its stages (MapCompilation.h) over OpenStreetMap extracts and writes one
// map region file. Later stages are added with InsertBefore/InsertAfter by stage name.
//
//   MapCompiler compiler;
//   MapCompilerOptions options{{"city.osm.pbf"}, "City.psf"};
//   CompileSummary summary;
//   if (!compiler.Compile(options, summary)) std::cerr << compiler.Error();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/mapc/MapCompilation.h"

class MapCompiler {
 public:
  MapCompiler();  // the default stages

  // False when no stage has that name.
  bool InsertBefore(const std::string& name, std::unique_ptr<MapCompilerStage> stage);
  bool InsertAfter(const std::string& name, std::unique_ptr<MapCompilerStage> stage);
  std::vector<std::string> StageNames() const;

  void SetProgress(MapCompilation::Progress progress) { progress_ = std::move(progress); }

  // Compiles and writes the output file; false with Error() ("stage: reason").
  bool Compile(const MapCompilerOptions& options, CompileSummary& summary);
  // The same without writing: the compilation is kept for inspection (tests).
  bool Run(const MapCompilerOptions& options, std::unique_ptr<MapCompilation>& out);
  const std::string& Error() const { return error_; }

 private:
  std::vector<std::unique_ptr<MapCompilerStage>> stages_;
  MapCompilation::Progress progress_;
  std::string error_;
};
