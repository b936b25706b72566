// The host of the outside map add-on library "dstcom02.dll": it loads the library on first use,
// binds its entry points by name, tells it the vehicle position and long presses on the map, lets
// it paint over each finished map picture and serves the library's commands (coordinate
// conversions, repaints) on a poll thread of its own. Without the library, or without its two
// required entry points, every operation does nothing.
//
// Threads: positions come on the engine thread that ends a guidance update, paints on the thread
// that completes a map rendering, clicks on the user-interface thread, commands on the poll
// thread. The library is called from all four, so the host serialises its calls: one process-wide
// call lock is held around MN_SetPosition, MN_Notify_Click_V02, MN_StartExternalPaintNow_V01,
// MN_Exit_V01 and the freeing of the library, and each of those checks under it that the library
// is still loaded. MN_CommandHandler stays outside that lock: it waits for the library's next
// command, and MN_Exit_V01 must reach the library meanwhile to end that wait; likewise the
// command-9 conversion, which the library asks for from inside a paint.
//
// Locks, in this order: the call lock, then the paint lock (the published canvas and view, which
// the paint holds while it publishes and withdraws them and a command-9 conversion holds while it
// uses them). The repaint lock and the poll lock are never held together with either: the repaint
// lock guards the repaint target and is followed only by the map view state's own locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/GpsFix.h"
#include "engine/Observer.h"
#include "foundation/CriticalSection.h"
#include "foundation/Runnable.h"
#include "graphics/render/PolygonPoints.h"
#include "platform/Types.h"

class GuidanceInfo;
class MapCanvasAdapter;
struct MapViewSettings;
class MapViewState;
class Thread;

// The five values the library receives for a fix.
struct AddOnPosition {
  std::int32_t longitude = 0;  // degrees x 10^6, fraction dropped
  std::int32_t latitude = 0;
  std::int32_t course = -1;  // whole degrees 0 to 360; -1 unknown
  std::int32_t speed = -1;   // whole km/h; -1 unknown
  float satellites = 0.0f;   // the fix's satellite count; 3.3 when it has none

  bool operator==(const AddOnPosition&) const = default;
};

class AddOnHost : public Observer, public Runnable {
 public:
  // The library's load state, shared by every host of the process.
  static constexpr int kNotTried = 0;
  static constexpr int kLoaded = 1;
  static constexpr int kUnavailable = 2;
  static constexpr int kInitFailed = 7;
  // Surface states.
  static constexpr int kNoSurface = 3;
  static constexpr int kSurfaceReady = 4;
  static constexpr int kNoMemoryDc = 5;
  static constexpr int kNoBitmap = 6;
  // The build number the library learns, or-ed with 0x2000000.
  static constexpr const char* kBuildNumber = "4332";
  static constexpr std::uint32_t kVersionFlag = 0x2000000u;
  // Paths this long or longer are not passed to the library.
  static constexpr int kMaxPathLength = 500;
  // Record sizes the host reserves (the library may use more of them than the host reads).
  static constexpr int kCommandBytes = 560;
  static constexpr int kAnswerBytes = 480;
  static constexpr int kPaintRecordBytes = 84;
  static constexpr int kPollPriority = 4;

  AddOnHost();
  // Destroys the locks only: the map view stops the host first.
  ~AddOnHost() override;
  AddOnHost(const AddOnHost&) = delete;
  AddOnHost& operator=(const AddOnHost&) = delete;

  // Binds the library on first use and starts the poll thread when it is loaded.
  void Start();
  // Leaves the guidance state, ends the library's command wait, stops the poll thread and frees
  // the library; a later Start loads it again.
  void Stop();
  // Leaves the current guidance state's listeners and joins the new one's (null: none).
  void AttachGuidanceInfo(GuidanceInfo* info);

  // The state to repaint when the library asks; null clears it. Written under the repaint lock.
  void SetMapViewState(MapViewState* state);
  MapViewState* GetMapViewState();

  // The guidance listener: passes the guidance state's vehicle fix on.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;
  void SendPosition(const GpsFix& fix);
  // A long press on the map, at this point in the map's Mercator coordinates (whole units).
  virtual void NotifyClick(const Point& mapPoint);
  // After a rendering into the canvas has completed: lets the library paint over the picture.
  void PaintExternal(MapCanvasAdapter* canvas, const MapViewSettings& view, const GpsFix& fix);

  // The poll loop.
  void Step(Thread* thread) override;

  // Whether the library is there (searched once per run until a Stop frees it).
  static bool IsLoaded();
  static int GetLoadState();
  // Test seam: back to "not tried", freeing a module that stayed loaded. No host may run.
  static void ForgetLibrary();
  int GetSurfaceState() const { return surfaceState_; }
  // The memory device context of the off-screen surface (null before the first paint).
  ce::HDC GetSurfaceDc() const { return memoryDc_; }
  bool HasPollThread() const { return thread_ != nullptr; }
  // How often the poll loop's step ran: a parked loop stops counting.
  int GetPollSteps() const { return pollSteps_.load(); }

  // The record the library receives for a fix.
  static AddOnPosition MakePosition(const GpsFix& fix);
  // The whole degrees of a course (0 to 360).
  static std::int32_t WholeCourse(double course);
  // The path argument of the library: the program's path, empty when it is too long to pass.
  static std::u16string PathArgument(const std::u16string& modulePath);

 private:
  using PaintNow = void (*)(void* record);
  using InitExit = int (*)();
  using NotifyClickFn = void (*)(void* click, std::int32_t* longitude, std::int32_t* latitude);
  using SetWindow = void (*)(ce::HWND* window);
  using SetVersion = void (*)(std::uint32_t* version);
  using SetPath = void (*)(const char16_t* path);
  using SetPositionFn = void (*)(std::int32_t longitude, std::int32_t latitude, std::int32_t course,
                                 std::int32_t speed, float satellites);
  using CommandHandler = void (*)(void* command, std::uint8_t* answered, void* answer);

  static ce::HMODULE Load();
  void BindEntryPoints();
  void ClearEntryPoints();
  // The off-screen surface of this size, or false when none can be had.
  bool PrepareSurface(int width, int height);
  void DeleteSurface();
  // Command 9: the screen pixel of a geographic position in the published view.
  void ConvertToScreen(const std::uint8_t* command, std::uint8_t* answer, std::uint8_t* answered);
  void Repaint();

  PaintNow paintNow_ = nullptr;
  InitExit init_ = nullptr;
  InitExit exit_ = nullptr;
  NotifyClickFn notifyClick_ = nullptr;
  SetWindow setWindow_ = nullptr;
  SetVersion setVersion_ = nullptr;
  SetPath setPath_ = nullptr;
  SetPositionFn setPosition_ = nullptr;
  CommandHandler commandHandler_ = nullptr;

  std::atomic<std::uint8_t> stop_{0};
  int surfaceState_ = kNoSurface;  // written by the painting thread only
  GuidanceInfo* guidance_ = nullptr;
  std::unique_ptr<Thread> thread_;
  CriticalSection paintLock_;
  MapCanvasAdapter* paintCanvas_ = nullptr;  // under paintLock
  const MapViewSettings* paintView_ = nullptr;
  CriticalSection pollLock_;
  int surfaceHeight_ = 0;
  int surfaceWidth_ = 0;
  ce::HDC memoryDc_ = nullptr;
  ce::HBITMAP bitmap_ = nullptr;
  ce::HGDIOBJ previousBitmap_ = nullptr;
  CriticalSection repaintLock_;
  MapViewState* repaintTarget_ = nullptr;
  std::atomic<int> pollSteps_{0};
  // The poll thread's records.
  std::uint8_t command_[kCommandBytes] = {};
  std::uint8_t answer_[kAnswerBytes] = {};
  std::uint8_t answered_ = 0;
};
