#include "destination/stores/CeDatabaseVolume.h"

#include "foundation/AppServices.h"
#include "platform/Errors.h"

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
  // Only a file that holds no volume is replaced (and kept aside); one that cannot be opened for
  // another reason (a full disk) may still hold the user's favourites and stays untouched.
  mounted_ = ce::CeMountDBVol(&id_, path_.GetWide(), ce::OPEN_ALWAYS) ||
             (ce::GetLastError() == ce::ERROR_BAD_FORMAT && ce::CeMountDBVol(&id_, path_.GetWide(), ce::CREATE_ALWAYS));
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
