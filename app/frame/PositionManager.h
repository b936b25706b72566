// Sits between the active position device and every user of positions. It is the device's
// listener: it records each real record into the track file, corrects it (lag shift, dead
// reckoning over short gaps, course from movement, course range), keeps the current and the last
// valid fix, persists the last valid position in the settings, runs the route simulation, and
// finally hands each record to its own listeners.
//
// Records arrive on the device's thread (the route simulation's on the user-interface thread).
// One recursive lock guards the listener list, the current fix and the last valid fix; listeners
// are called with it held, and may remove themselves (or others) while they are called.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "app/frame/TrackRecorder.h"
#include "foundation/CriticalSection.h"

class DeviceStream;
class PositionDevice;
class RouteSimulation;
class SettingsAccess;

class PositionManager : public PositionListener {
 public:
  // Settings section and values of the last valid position (spherical Mercator metres, whole
  // degrees), and the position that stands for a value never stored.
  static constexpr const char16_t* kSection = u"Position";
  static constexpr const char16_t* kMercatorXName = u"LastValidMercatorX";
  static constexpr const char16_t* kMercatorYName = u"LastValidMercatorY";
  static constexpr const char16_t* kDirectionName = u"LastValidDirection";
  static constexpr std::uint32_t kDefaultMercatorX = 1225150;
  static constexpr std::uint32_t kDefaultMercatorY = 6360887;

  // Dead reckoning bridges gaps of this span after the last valid fix.
  static constexpr std::uint32_t kMinGapMs = 10;
  static constexpr std::uint32_t kMaxGapMs = 5000;
  // Below this last valid speed a dead-reckoned fix stays where the vehicle was.
  static constexpr double kStandingKmh = 8.0;
  // The course comes from the movement when it is reported as 0 above this speed.
  static constexpr double kCourseFromMovementKmh = 5.0;
  // A real valid fix above this speed ends a frozen route simulation.
  static constexpr double kEndFrozenSimulationKmh = 15.0;
  // A simulated position this close to 0°, 0° is no position.
  static constexpr double kNoPositionDegrees = 0.01;

  // Without settings nothing is loaded or saved.
  explicit PositionManager(SettingsAccess* settings = nullptr);
  // Stops the active device and the route simulation (the last valid position is saved by Stop
  // only).
  ~PositionManager() override;
  PositionManager(const PositionManager&) = delete;
  PositionManager& operator=(const PositionManager&) = delete;

  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  // Takes the route simulation device over (null: the simulation cannot be switched on).
  void SetRouteSimulation(std::unique_ptr<RouteSimulation> device);
  RouteSimulation* GetRouteSimulation() const { return simulation_.get(); }

  // Loads the last valid position (once) and starts the active device; 1.
  int Start();
  // Stops the active device and the route simulation, saves the last valid position.
  void Stop();
  // Clears the previous device's listener; attaches the stream to the new device and makes it the
  // active one (null allowed). Neither stops nor starts a device: the caller stops the active one
  // first (StopDevice) and starts the new one afterwards (StartDevice or Start).
  void SetDevice(PositionDevice* device, DeviceStream* stream);
  PositionDevice* GetDevice() const { return device_.load(); }
  // The device's Stop result; 1 without a device.
  int StopDevice();
  void StartDevice();

  // A listener already listed is not added again; null is ignored.
  void AddListener(PositionListener* listener);
  void RemoveListener(PositionListener* listener);

  // Copies taken under the lock: the last record handed to the listeners, and the last valid fix
  // (the stored position, loaded on first use, until a real valid fix arrives).
  PositionRecord GetCurrentPosition();
  PositionRecord GetLastValidPosition();
  // Run on the asking thread by both, before they take the lock: lets a test tell a record exactly
  // when a caller asks (set before records or questions come).
  void SetReadHookForTest(std::function<void()> hook) { readHook_ = std::move(hook); }

  // Route simulation: on (its positions drive, real fixes are recorded but hidden), frozen (real
  // valid fixes pass and hold the simulation at the last valid position).
  void SetSimulation(bool on);
  void SetSimulatedPosition(double longitude, double latitude, double speed, int speedValid, double course,
                            int courseValid);
  bool IsSimulationActive() const { return simulationOn_ && !frozen_; }
  bool IsSimulationOn() const { return simulationOn_; }
  void SetFrozen(bool frozen) { frozen_ = frozen; }

  // Records of the active device and of the route simulation; also callable directly to hand a
  // record to the listeners as if a device had reported it.
  void OnPosition(const PositionRecord& record) override;

  // The track file being written (empty before the first real record found a "tracks" folder).
  std::u16string GetTrackPath();

  // A course brought into 0 to 360 (360 itself stays).
  static double CourseInRange(double course);

 private:
  // The corrections of one real record, given the last valid fix: lag shift, dead reckoning,
  // course from movement and course range. True when the record was dead-reckoned.
  static bool Correct(PositionRecord& record, const PositionRecord& lastValid);

  // A delivery in progress on this thread: the index of the next listener, moved when a listener
  // before it is removed. Nested deliveries form a chain.
  struct Delivery {
    std::size_t next = 0;
    Delivery* outer = nullptr;
  };

  void LoadLastValidLocked();
  void SaveLastValid();
  void Notify(const PositionRecord& record);

  SettingsAccess* settings_;
  std::atomic<PositionDevice*> device_{nullptr};
  std::unique_ptr<RouteSimulation> simulation_;
  std::atomic<bool> simulationOn_{false};
  std::atomic<bool> frozen_{false};
  std::atomic<bool> simulatedFixPending_{false};

  std::function<void()> readHook_;
  CriticalSection lock_;
  // Under the lock.
  std::vector<PositionListener*> listeners_;
  Delivery* deliveries_ = nullptr;
  PositionRecord current_;
  PositionRecord lastValid_;
  bool lastValidLoaded_ = false;

  // Its own lock: records may come from more than one thread (a device and a caller of
  // OnPosition), and the track is written without holding the listeners' lock.
  CriticalSection trackLock_;
  TrackRecorder track_;
};
