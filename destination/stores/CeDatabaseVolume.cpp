#include "destination/stores/CeDatabaseVolume.h"

#include "foundation/AppServices.h"

namespace {

CeDatabaseVolume* g_testVolume = nullptr;

String DefaultVolumePath() {
  const AppServices* services = AppServices::Get();
  String path(kEncodingWide, services ? services->GetSettingsFolder() : String(u"\\"));
  path.AppendWide(u"VM.cdb");
  return path;
}

}  // namespace

CeDatabaseVolume::CeDatabaseVolume(const String& path) : path_(kEncodingWide, path) {
  mounted_ = ce::CeMountDBVol(&id_, path_.GetWide(), ce::OPEN_ALWAYS) ||
             ce::CeMountDBVol(&id_, path_.GetWide(), ce::CREATE_ALWAYS);
  if (!mounted_) id_ = ce::CEGUID{};
}

CeDatabaseVolume::~CeDatabaseVolume() {
  if (mounted_) ce::CeUnmountDBVol(&id_);
}

CeDatabaseVolume& CeDatabaseVolume::Instance() {
  static CeDatabaseVolume volume(DefaultVolumePath());
  return volume;
}

void CeDatabaseVolume::UseForTests(CeDatabaseVolume* volume) { g_testVolume = volume; }

CeDatabaseVolume& CeDatabaseVolume::Current() { return g_testVolume ? *g_testVolume : Instance(); }

void CeDatabaseVolume::Flush() {
  if (mounted_) ce::CeFlushDBVol(&id_);
}
