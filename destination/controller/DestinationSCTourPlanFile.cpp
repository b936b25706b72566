// The tour plan's file beside the settings, "tourplan.xml". It is replaced in one step
// (FileReplacement): the plan goes into "tourplan.xml.new", which takes the old file's place only
// once every byte is written and flushed, so that a full card or a cut in power leaves the last
// good plan.
#include <cstdint>
#include <string>

#include "app/frame/PositionManager.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "foundation/FileSystem.h"
#include "foundation/Stream.h"
#include "platform/Files.h"

namespace {

String WithSuffix(const String& path, const char* suffix) {
  String result = path;
  result.AppendNarrow(suffix);
  return result;
}

}  // namespace

String DestinationSC::GetTourPlanPath() const {
  String path = settingsFolder_;
  path.AppendNarrow(kTourPlanFile);
  return path;
}

int DestinationSC::WriteTourPlanTo(StreamWriter& file) { return tourPlan_.WriteXml(file); }

bool DestinationSC::SaveTourPlan() {
  FileReplacement file(GetTourPlanPath());
  return file.Open() && WriteTourPlanTo(file) == 0 && file.Commit();
}

bool DestinationSC::LoadTourPlan() {
  // A leftover "tourplan.xml.new" is a save that did not finish: it is never read.
  File file(GetTourPlanPath(), ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) {
    if (DestinationRecord* current = GetCurrentRecord()) tourPlan_.SetLastElement(*current);
    return false;
  }
  const bool parsed = tourPlan_.ReadXml(file);
  file.Close();
  return parsed;
}

bool DestinationSC::DeleteTourPlan() {
  const String path = GetTourPlanPath();
  FileSystem files;
  files.DeleteRecursive(WithSuffix(path, ".new"));
  return files.DeleteRecursive(path);
}

void DestinationSC::ResetTourPlan() {
  tourPlan_.RemoveAllElements();
  tourPlan_.AddPositionElement(LastValidOfManager());
  tourPlan_.SetAsPosition(0);
  tourPlan_.AddEmptyElement();
  tourPlan_.SetCurrentIndex(1);
}

void DestinationSC::SyncStartFreeze() {
  if (positions_ != nullptr && tourPlan_.GetLastIndex() > 0) positions_->SetFrozen(tourPlan_.IsDummy(0));
}
