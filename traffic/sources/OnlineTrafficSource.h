// The client of the online traffic and server-routing service. It is reached over a packet data
// connection that this build does not have yet: every request is answered at once with "cannot be
// reached", so a route request that waits for the service ends instead of waiting for ever.
//
// Locks: the source's own lock guards its listener and flags; the listener is called after it is
// released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "traffic/sources/OnlineServiceRequest.h"
#include "traffic/sources/TrafficSource.h"

class DecompressAdapter;
class EngineStorage;
class FreeMemoryProbe;
class LanguageInfo;
class LockFactory;
class Lockable;
class OnlineServiceHolder;
class TmcLocationResolver;
class TtiEventCatalog;

struct OnlineTrafficSourceSetup {
  std::int32_t sourceId = 1;
  std::int32_t compatibleMask = 69;
  TrafficSourceManager* manager = nullptr;
  TmcLocationResolver* resolver = nullptr;
  TtiEventCatalog* eventTypes = nullptr;
  std::string serverHost;
  std::string serverPath;
  std::uint16_t serverPort = 80;
  LockFactory* lockFactory = nullptr;
  EngineStorage* storage = nullptr;  // the traffic folder and section
  void* onlineHelper = nullptr;      // the host's object, kept as it is
  DecompressAdapter* decompressor = nullptr;
  std::int32_t mode = 1;
};

class OnlineTrafficSource : public TrafficSource, public OnlineServiceRequest {
 public:
  static constexpr std::int32_t kSourceId = 1;
  static constexpr std::int32_t kCompatibleMask = 69;
  static constexpr const char* kServerPath = "/nc/servlet/NavigationUserFrontend";
  static constexpr std::uint16_t kServerPort = 80;
  // The server is a setting of the source; this build has no server of its own.
  static constexpr const char* kDefaultServerHost = "localhost";

  explicit OnlineTrafficSource(const OnlineTrafficSourceSetup& setup);
  ~OnlineTrafficSource() override;

  // Services handed over after construction.
  void SetEngineLock(Lockable* lock) { engineLock_ = lock; }
  void SetStoreLock(Lockable* lock) { storeLock_ = lock; }
  void SetOnlineService(OnlineServiceHolder* service) { onlineService_ = service; }
  void SetFreeMemory(FreeMemoryProbe* probe) { freeMemory_ = probe; }
  void SetLanguage(LanguageInfo* language) { language_ = language; }

  const OnlineTrafficSourceSetup& GetSetup() const { return setup_; }
  OnlineServiceRequest* GetRequestInterface() { return this; }
  std::int32_t GetRequestCount() const { return requests_; }

  // TrafficSource: without a connection the source holds no messages and has nothing to start.
  int Start(TrafficArea*) override { return 0; }
  void Stop() override {}
  void ClearMessages() override {}
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}
  void HandBackMessage(std::int32_t) override {}

  // OnlineServiceRequest.
  void SetRequestListener(ServiceRequestListener* listener) override;
  void StartRequest(std::int32_t value) override;
  void CancelRequest() override;
  void PrepareRetry() override {}
  bool GetConfirmFirst() override { return false; }
  bool GetConfirmService() override { return false; }
  bool GetLastAnswerTime(std::uint32_t& time) override;

 private:
  OnlineTrafficSourceSetup setup_;
  std::unique_ptr<Lockable> lock_;
  ServiceRequestListener* listener_ = nullptr;
  std::int32_t requests_ = 0;
  Lockable* engineLock_ = nullptr;
  Lockable* storeLock_ = nullptr;
  OnlineServiceHolder* onlineService_ = nullptr;
  FreeMemoryProbe* freeMemory_ = nullptr;
  LanguageInfo* language_ = nullptr;
};
