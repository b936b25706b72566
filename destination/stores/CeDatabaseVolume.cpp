#include "destination/stores/CeDatabaseVolume.h"

#include <mutex>

#include "foundation/AppServices.h"
#include "platform/Errors.h"

namespace {

CeDatabaseVolume* g_testVolume = nullptr;

// Built by the first use in a run of the program, gone with ReleaseInstance. The stores may be
// first used from more than one thread. Not destroyed at the process's end, where the platform's
// table of mounted volumes may already be gone.
std::mutex g_programVolumeLock;
CeDatabaseVolume* g_programVolume = nullptr;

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
  std::lock_guard<std::mutex> hold(g_programVolumeLock);
  if (g_programVolume == nullptr) g_programVolume = new CeDatabaseVolume(DefaultVolumePath());
  return *g_programVolume;
}

void CeDatabaseVolume::ReleaseInstance() {
  std::lock_guard<std::mutex> hold(g_programVolumeLock);
  delete g_programVolume;
  g_programVolume = nullptr;
}

void CeDatabaseVolume::UseForTests(CeDatabaseVolume* volume) { g_testVolume = volume; }

CeDatabaseVolume& CeDatabaseVolume::Current() { return g_testVolume ? *g_testVolume : Instance(); }

void CeDatabaseVolume::Flush() {
  if (mounted_) ce::CeFlushDBVol(&id_);
}
