// The base of the engine's stepped work (map queries, searches, destination resolution, index
// walks): a state number and the map-data server the job reads through.
#pragma once

#include <cstdint>

class BlockCache;
class MapDataServer;
class MapFilesInfo;

// Told that map data it asked for has arrived. The block cache and the file reads pass
// (handle, user value, 0), the map-data server passes (request id, user value, second value).
class NavJobCallback {
 public:
  virtual ~NavJobCallback() = default;
  virtual void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t secondValue) = 0;
};

class NavJob {
 public:
  enum State : int {
    kIdle = 0,
    kStarted = 1,
    kStep2 = 2,
    kStep3 = 3,
    kStep4 = 4,
    kStep5 = 5,
    kStep6 = 6,
    kStep7 = 7,
    kStep8 = 8,
    kStep9 = 9,
    kStep10 = 10,
    kWaiting = 11,  // a map-data request of the job is pending
    kDone = 12,
  };

  NavJob() = default;
  virtual ~NavJob() = default;
  NavJob(const NavJob&) = delete;
  NavJob& operator=(const NavJob&) = delete;

  // Implementations return the job itself.
  virtual NavJob* GetInterface() = 0;
  // One step of the job's work.
  virtual void Step() = 0;
  // Cancels what the job has outstanding and sets it back to started.
  virtual void Restart() = 0;

  // Binds the job to the server and sets it started.
  void Start(MapDataServer* server);
  // The bound server, or the default server while the job is unbound.
  MapDataServer* GetServer() const;
  MapDataServer* GetBoundServer() const { return server_; }

  // The block cache and the map-file summary of the server the job reads through; null while
  // there is no server.
  BlockCache* GetBlockCache() const;
  const MapFilesInfo* GetMapFiles() const;

  // The server of jobs that are not bound to one: the route point resolver publishes its own once
  // during engine creation, and it stays valid for the life of the engine.
  static void SetDefaultServer(MapDataServer* server);
  static MapDataServer* GetDefaultServer();

  int GetState() const { return state_; }
  void SetIdle() { state_ = kIdle; }
  void SetStarted() { state_ = kStarted; }
  void SetStep2() { state_ = kStep2; }
  void SetStep3() { state_ = kStep3; }
  void SetStep4() { state_ = kStep4; }
  void SetStep5() { state_ = kStep5; }
  void SetStep6() { state_ = kStep6; }
  void SetStep7() { state_ = kStep7; }
  void SetStep8() { state_ = kStep8; }
  void SetStep9() { state_ = kStep9; }
  void SetStep10() { state_ = kStep10; }
  void SetWaiting() { state_ = kWaiting; }
  void SetDone() { state_ = kDone; }
  bool IsIdle() const { return state_ == kIdle; }
  bool IsStarted() const { return state_ == kStarted; }
  bool IsStep2() const { return state_ == kStep2; }
  bool IsStep3() const { return state_ == kStep3; }
  bool IsStep4() const { return state_ == kStep4; }
  bool IsStep5() const { return state_ == kStep5; }
  bool IsStep6() const { return state_ == kStep6; }
  bool IsStep7() const { return state_ == kStep7; }
  bool IsStep8() const { return state_ == kStep8; }
  bool IsStep9() const { return state_ == kStep9; }
  bool IsStep10() const { return state_ == kStep10; }
  bool IsWaiting() const { return state_ == kWaiting; }
  bool IsDone() const { return state_ == kDone; }

 private:
  int state_ = kIdle;
  MapDataServer* server_ = nullptr;
};
