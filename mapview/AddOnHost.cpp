#include "mapview/AddOnHost.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/Thread.h"
#include "graphics/render/Renderer.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewState.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Paths.h"
#include "render/MapViewSettings.h"
#include "render/PerspectiveView.h"
#include "skin/SkinForm.h"

namespace {

constexpr const char16_t* kLibraryName = u"dstcom02.dll";
// The view space of the map picture in the canvas's geometry.
constexpr int kViewSpace = 1;
// The satellite float of a fix that has no satellite count.
constexpr float kNoSatelliteCount = 3.3f;

// The library's state, one per process: every host shares the loaded module.
struct LibraryState {
  CriticalSection callLock;  // serialises the library's calls with its freeing
  std::atomic<int> loadState{AddOnHost::kNotTried};
  ce::HMODULE module = nullptr;  // under callLock
};

LibraryState& Library() {
  static LibraryState* state = new LibraryState;  // used by hosts until the process ends
  return *state;
}

// Little-endian fields of the records the library reads.
void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void PutI32(std::uint8_t* at, std::int32_t value) { PutU32(at, static_cast<std::uint32_t>(value)); }
void PutDouble(std::uint8_t* at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  PutU32(at, static_cast<std::uint32_t>(bits));
  PutU32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}
std::uint32_t GetU32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}
double GetDouble(const std::uint8_t* at) {
  return std::bit_cast<double>(std::uint64_t{GetU32(at)} | (std::uint64_t{GetU32(at + 4)} << 32));
}

std::int32_t Micro(double degrees) { return static_cast<std::int32_t>(degrees * 1000000.0); }

// The flat map's pixel mapping of the view, both ways: through the flat matrix of the space and
// moved by the half sizes, and back.
void FlatMapToScreen(const PerspectiveView& view, float& x, float& y) {
  view.Flat(kViewSpace).TransformPoint(x, y);
  x += static_cast<float>(view.HalfWidth());
  y += static_cast<float>(view.HalfHeight());
}

void FlatScreenToMap(const PerspectiveView& view, float& x, float& y) {
  x -= static_cast<float>(view.HalfWidth());
  y -= static_cast<float>(view.HalfHeight());
  view.InverseFlat(kViewSpace).TransformPoint(x, y);
}

// A screen pixel of the view as a geographic coordinate.
bool ScreenToGeo(const PerspectiveView& view, float x, float y, GeoCoord& out) {
  FlatScreenToMap(view, x, y);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  return out.SetFromMapPoint(MapPoint(static_cast<int>(x), static_cast<int>(y))) != 0;
}

// A map point through the 3D projection of the view: false when it lies outside the view's clip
// planes.
bool ProjectPerspective(const PerspectiveView& view, float& x, float& y) {
  const float p[4] = {x, y, 0.0f, 1.0f};
  float r[4];
  view.Projection(kViewSpace).TransformPoint(r, p);
  const float w = r[3];
  if (!view.Clipper().IsInsideFloat(ClipPointF{r[0], r[1], r[2], w}) || w == 0.0f) return false;
  x = r[0] / w * static_cast<float>(view.ScaleX()) + static_cast<float>(view.HalfWidth());
  y = r[1] / w * static_cast<float>(view.ScaleY()) + static_cast<float>(view.HalfHeight());
  return true;
}

template <typename F>
F Bind(ce::HMODULE module, const char16_t* name) {
  return reinterpret_cast<F>(ce::GetProcAddress(module, name));
}

}  // namespace

AddOnHost::AddOnHost() = default;

AddOnHost::~AddOnHost() { DeleteSurface(); }

// ---- Loading and binding.

int AddOnHost::GetLoadState() { return Library().loadState.load(); }

void AddOnHost::ForgetLibrary() {
  LibraryState& library = Library();
  LockGuard hold(&library.callLock);
  if (library.module != nullptr) ce::FreeLibrary(library.module);
  library.module = nullptr;
  library.loadState = kNotTried;
}

ce::HMODULE AddOnHost::Load() {
  if (ce::HMODULE module = ce::LoadLibrary(kLibraryName)) return module;
  FileEntryArray cards;
  ListStorageCardFolders(cards);
  for (int i = 0; i < cards.GetSize(); ++i) {
    const std::u16string path = WideText(cards[i].name) + kLibraryName;
    if (ce::HMODULE module = ce::LoadLibrary(path.c_str())) return module;
  }
  return nullptr;
}

bool AddOnHost::IsLoaded() {
  LibraryState& library = Library();
  LockGuard hold(&library.callLock);
  const int state = library.loadState.load();
  if (state == kUnavailable) return false;
  if (state == kLoaded) return true;
  if (library.module == nullptr) library.module = Load();
  // A module without the two entry points stays loaded (state 2 or 7), but is not used.
  const bool usable = library.module != nullptr && ce::GetProcAddress(library.module, u"MN_Init_V01") != nullptr &&
                      ce::GetProcAddress(library.module, u"MN_Exit_V01") != nullptr;
  if (state == kNotTried) library.loadState = usable ? kLoaded : kUnavailable;
  return usable && library.loadState == kLoaded;
}

void AddOnHost::BindEntryPoints() {
  if (GetLoadState() == kLoaded || !IsLoaded()) return;
  LibraryState& library = Library();
  {
    LockGuard hold(&library.callLock);
    ce::HMODULE module = library.module;
    paintNow_ = Bind<PaintNow>(module, u"MN_StartExternalPaintNow_V01");
    init_ = Bind<InitExit>(module, u"MN_Init_V01");
    exit_ = Bind<InitExit>(module, u"MN_Exit_V01");
    notifyClick_ = Bind<NotifyClickFn>(module, u"MN_Notify_Click_V02");
    setWindow_ = Bind<SetWindow>(module, u"MN_SetTargetWindowHandle");
    setVersion_ = Bind<SetVersion>(module, u"MN_SetVersion");
    setPath_ = Bind<SetPath>(module, u"MN_SetPathToExecuteable");
    setPosition_ = Bind<SetPositionFn>(module, u"MN_SetPosition");
    commandHandler_ = Bind<CommandHandler>(module, u"MN_CommandHandler");
    if (init_ == nullptr || exit_ == nullptr) {
      library.loadState = kInitFailed;
      return;
    }
  }
  // What the library learns at binding, gathered before the call lock is taken (the skin has
  // locks of its own).
  ce::HWND window = nullptr;
  if (SkinManager* skin = SkinManager::Instance()) {
    if (SkinForm* form = skin->GetActiveForm()) window = form->GetWindow();
  }
  std::uint32_t version = static_cast<std::uint32_t>(std::strtoul(kBuildNumber, nullptr, 10)) | kVersionFlag;
  // Read with room beyond the limit, so that a path too long to pass is seen as such.
  char16_t buffer[kMaxPathLength + 2] = {};
  const ce::DWORD length = ce::GetModuleFileName(nullptr, buffer, kMaxPathLength + 2);
  const std::u16string path = PathArgument(std::u16string(buffer, length));

  LockGuard hold(&library.callLock);
  if (library.module == nullptr) return;
  init_();
  if (setWindow_ != nullptr && window != nullptr) setWindow_(&window);
  if (setVersion_ != nullptr) setVersion_(&version);
  if (setPath_ != nullptr && !path.empty()) setPath_(path.c_str());
}

void AddOnHost::ClearEntryPoints() {
  paintNow_ = nullptr;
  init_ = nullptr;
  exit_ = nullptr;
  notifyClick_ = nullptr;
  setWindow_ = nullptr;
  setVersion_ = nullptr;
  setPath_ = nullptr;
  setPosition_ = nullptr;
  commandHandler_ = nullptr;
}

std::u16string AddOnHost::PathArgument(const std::u16string& modulePath) {
  return modulePath.size() < static_cast<std::size_t>(kMaxPathLength) ? modulePath : std::u16string();
}

// ---- Lifecycle.

void AddOnHost::Start() {
  BindEntryPoints();
  if (GetLoadState() != kLoaded || thread_ != nullptr) return;
  thread_.reset(new (std::nothrow) Thread(this));
  if (thread_ == nullptr) return;
  thread_->SetPriority(kPollPriority);
  thread_->Start();
}

void AddOnHost::Stop() {
  AttachGuidanceInfo(nullptr);
  stop_ = 1;
  LibraryState& library = Library();
  {
    // Waits for a paint inside the library; the library then ends its command wait.
    LockGuard hold(&library.callLock);
    if (library.loadState == kLoaded && library.module != nullptr && exit_ != nullptr) exit_();
  }
  if (thread_ != nullptr) {
    // The loop holds the poll lock for its whole run: taking it waits until the loop has ended.
    // It is not held across the join, since a step that checked the stop flag just before it was
    // set may still be waiting for the lock and must be let through to finish.
    { LockGuard loopEnded(&pollLock_); }
    thread_->Stop();
    thread_.reset();
  }
  {
    LockGuard hold(&library.callLock);
    // Only the host that bound the library frees it; the next activation loads and binds anew.
    if (exit_ != nullptr && library.module != nullptr) {
      ce::FreeLibrary(library.module);
      library.module = nullptr;
      library.loadState = kNotTried;
    }
    ClearEntryPoints();
  }
  stop_ = 0;
}

void AddOnHost::AttachGuidanceInfo(GuidanceInfo* info) {
  if (guidance_ != nullptr) guidance_->RemoveListener(this);
  guidance_ = info;
  if (guidance_ != nullptr) guidance_->AddListener(this);
}

void AddOnHost::SetMapViewState(MapViewState* state) {
  LockGuard hold(&repaintLock_);
  repaintTarget_ = state;
}

MapViewState* AddOnHost::GetMapViewState() {
  LockGuard hold(&repaintLock_);
  return repaintTarget_;
}

// ---- Position and clicks.

std::int32_t AddOnHost::WholeCourse(double course) {
  auto c = static_cast<std::int32_t>(course);
  if (c < 0) c = c % 360 + 360;
  if (c > 360) c = c % 360;
  return c;
}

AddOnPosition AddOnHost::MakePosition(const GpsFix& fix) {
  AddOnPosition p;
  if (fix.speedValid) p.speed = static_cast<std::int32_t>(fix.speed);
  if (fix.courseValid) p.course = WholeCourse(fix.course);
  if (fix.fixKind == 0) return p;
  if (fix.satellitesValid) {
    p.satellites = static_cast<float>(fix.satellites);
    if (fix.satellites == 0) return p;
  } else {
    p.satellites = kNoSatelliteCount;
  }
  if (fix.latitudeValid && fix.longitudeValid) {
    p.longitude = Micro(fix.longitude);
    p.latitude = Micro(fix.latitude);
    return p;
  }
  GeoCoord coord;
  if (coord.SetFromMapPoint(MapPoint(fix.mercatorX, fix.mercatorY)) != 0) {
    p.longitude = Micro(coord.longitude);
    p.latitude = Micro(coord.latitude);
  } else {
    p.satellites = 0.0f;
  }
  return p;
}

void AddOnHost::Update(GuidanceInfo* info, GuidanceChangeSet*) {
  if (info == nullptr) {
    // The guidance state is going away: it is left without calling it again.
    guidance_ = nullptr;
    return;
  }
  GpsFix fix = screen_readings::GetDisplayedFix(*info);
  if (!screen_readings::IsPositionValid(*info)) {
    fix.fixKind = 0;
    fix.satellites = 0;
  }
  SendPosition(fix);
}

void AddOnHost::SendPosition(const GpsFix& fix) {
  const AddOnPosition p = MakePosition(fix);
  LibraryState& library = Library();
  LockGuard hold(&library.callLock);
  if (library.loadState != kLoaded || library.module == nullptr || setPosition_ == nullptr) return;
  setPosition_(p.longitude, p.latitude, p.course, p.speed, p.satellites);
}

void AddOnHost::NotifyClick(const Point& mapPoint) {
  GeoCoord coord;
  if (coord.SetFromMapPoint(MapPoint(mapPoint.x, mapPoint.y)) == 0) return;
  std::uint8_t click[8] = {};
  PutU32(click, 2);  // the 16-bit value at offset 4 stays 0
  std::int32_t longitude = Micro(coord.longitude);
  std::int32_t latitude = Micro(coord.latitude);
  LibraryState& library = Library();
  LockGuard hold(&library.callLock);
  if (library.loadState != kLoaded || library.module == nullptr || notifyClick_ == nullptr) return;
  notifyClick_(click, &longitude, &latitude);
}

// ---- Painting.

bool AddOnHost::PrepareSurface(int width, int height) {
  if (surfaceState_ == kNoMemoryDc || surfaceState_ == kNoBitmap) return false;
  if (surfaceState_ == kSurfaceReady && width == surfaceWidth_ && height == surfaceHeight_) return true;
  DeleteSurface();
  memoryDc_ = ce::CreateCompatibleDC(nullptr);
  if (memoryDc_ == nullptr) {
    surfaceState_ = kNoMemoryDc;
    return false;
  }
  // 16 bits in 5:6:5, as the map's own surfaces: the copies in and out lose nothing.
  ce::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(ce::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = ce::BI_BITFIELDS;
  info.bmiMasks[0] = 0xF800;
  info.bmiMasks[1] = 0x07E0;
  info.bmiMasks[2] = 0x001F;
  void* bits = nullptr;
  bitmap_ = ce::CreateDIBSection(memoryDc_, &info, ce::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr || bitmap_ == reinterpret_cast<ce::HBITMAP>(static_cast<std::intptr_t>(-1))) {
    bitmap_ = nullptr;
    ce::DeleteDC(memoryDc_);
    memoryDc_ = nullptr;
    surfaceState_ = kNoBitmap;
    return false;
  }
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  previousBitmap_ = ce::SelectObject(memoryDc_, bitmap_);
  surfaceState_ = kSurfaceReady;
  return true;
}

void AddOnHost::DeleteSurface() {
  if (memoryDc_ == nullptr) return;
  if (previousBitmap_ != nullptr) ce::SelectObject(memoryDc_, previousBitmap_);
  if (bitmap_ != nullptr) ce::DeleteObject(bitmap_);
  ce::DeleteDC(memoryDc_);
  memoryDc_ = nullptr;
  bitmap_ = nullptr;
  previousBitmap_ = nullptr;
}

void AddOnHost::PaintExternal(MapCanvasAdapter* canvas, const MapViewSettings& view, const GpsFix& fix) {
  if (GetLoadState() != kLoaded || canvas == nullptr || canvas->GetRenderer() == nullptr || paintNow_ == nullptr ||
      surfaceState_ == kNoMemoryDc || surfaceState_ == kNoBitmap || canvas->GetViewGeometry() == nullptr) {
    return;
  }
  const AddOnPosition position = MakePosition(fix);
  const PerspectiveView& geometry = *canvas->GetViewGeometry();
  const float width = static_cast<float>(view.width);
  const float height = static_cast<float>(view.height);
  GeoCoord topLeft, topRight, bottomRight;
  if (!ScreenToGeo(geometry, 0.0f, 0.0f, topLeft) || !ScreenToGeo(geometry, width, 0.0f, topRight) ||
      !ScreenToGeo(geometry, width, height, bottomRight)) {
    return;
  }

  canvas->Begin();
  Renderer* renderer = canvas->GetRenderer();
  const int kind = renderer->GetKind();
  ce::HDC target = kind == Renderer::kKindGdi || kind == Renderer::kKindCombined ? renderer->GetDC() : nullptr;
  {
    LockGuard hold(&paintLock_);
    paintCanvas_ = canvas;
    paintView_ = &view;
  }
  if (target != nullptr && PrepareSurface(view.width, view.height) &&
      ce::BitBlt(memoryDc_, 0, 0, view.width, view.height, target, 0, 0, ce::SRCCOPY)) {
    std::uint8_t record[kPaintRecordBytes] = {};
    // The device context goes as the table's 32-bit handle value.
    PutU32(record + 0, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(memoryDc_)));
    PutI32(record + 4, position.longitude);
    PutI32(record + 8, position.latitude);
    PutI32(record + 12, position.course);
    PutI32(record + 16, position.speed);
    PutU32(record + 20, std::bit_cast<std::uint32_t>(position.satellites));
    PutDouble(record + 24, topLeft.longitude);
    PutDouble(record + 32, topLeft.latitude);
    PutDouble(record + 40, bottomRight.longitude);
    PutDouble(record + 48, bottomRight.latitude);
    PutDouble(record + 56, topRight.longitude);
    PutDouble(record + 64, topRight.latitude);
    PutI32(record + 72, view.height);
    PutI32(record + 76, view.width);
    record[80] = view.perspective != 0 ? 1 : 0;
    bool painted = false;
    {
      LibraryState& library = Library();
      LockGuard hold(&library.callLock);
      if (library.loadState == kLoaded && library.module != nullptr && paintNow_ != nullptr) {
        paintNow_(record);
        painted = true;
      }
    }
    if (painted) ce::BitBlt(target, 0, 0, view.width, view.height, memoryDc_, 0, 0, ce::SRCCOPY);
  }
  {
    // A command-9 conversion holds this lock while it uses the view: it is never left with one
    // whose paint has ended.
    LockGuard hold(&paintLock_);
    paintCanvas_ = nullptr;
    paintView_ = nullptr;
  }
  canvas->End();
}

// ---- The poll loop.

void AddOnHost::ConvertToScreen(const std::uint8_t* command, std::uint8_t* answer, std::uint8_t* answered) {
  LockGuard hold(&paintLock_);
  if (paintCanvas_ == nullptr || paintView_ == nullptr) return;
  const PerspectiveView* geometry = paintCanvas_->GetViewGeometry();
  if (geometry == nullptr) return;
  MapPoint point;
  point.SetFromGeoCoord(GeoCoord(GetDouble(command + 16), GetDouble(command + 8)));
  float x = static_cast<float>(point.x);
  float y = static_cast<float>(point.y);
  if (paintView_->perspective != 0) {
    if (!ProjectPerspective(*geometry, x, y)) return;
  } else {
    FlatMapToScreen(*geometry, x, y);
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  PutI32(answer + 464, static_cast<std::int32_t>(x));
  PutI32(answer + 468, static_cast<std::int32_t>(y));
  *answered = 1;
}

void AddOnHost::Repaint() {
  LockGuard hold(&repaintLock_);
  if (repaintTarget_ == nullptr) return;
  repaintTarget_->SetForceRender();
  repaintTarget_->RequestRedraw(0);
}

void AddOnHost::Step(Thread* thread) {
  ++pollSteps_;
  if (GetLoadState() != kLoaded || commandHandler_ == nullptr || stop_) {
    // Parks the worker at its next turn (a thread may not stop itself); Stop releases and joins
    // it. Returning alone would call this step again at once, for ever.
    thread->Pause();
    return;
  }
  LockGuard hold(&pollLock_);
  while (!stop_) {
    commandHandler_(command_, &answered_, answer_);
    // The flag tells the library at its next call whether this command was answered: an
    // unanswered one must not inherit an earlier answer.
    answered_ = 0;
    switch (static_cast<std::int32_t>(GetU32(command_))) {
      case 9: ConvertToScreen(command_, answer_, &answered_); break;
      case 10: stop_ = 1; break;
      case 11: Repaint(); break;
      default: break;  // 0, 1 and codes the host does not know
    }
  }
}
