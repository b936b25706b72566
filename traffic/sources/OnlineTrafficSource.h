// The client of the online traffic service. A Start connects through the host's connection
// service (directly or through an HTTP proxy), posts one traffic request naming the area and the
// messages already held, and reads the reply: the reply document up to "</res>", two separator
// bytes, then the binary parts it lists. Traffic message documents found inline or in parts of kind
// V are filed in the source's book and run through the message pipeline once the reply has been
// read. A lost connection is retried twice; a loss during the binary parts lets the next request
// resume the data where it stopped. The current messages are kept in "CurrentTTI.ttj" for replay.
//
// Every Start ends in exactly one final status (0 processed, 3 cannot connect, 5 lost for good,
// 6 another reply, 7 server error, 8 unusable reply, 9 unusable part), unless Stop ends it first
// (then at most one 5). A Start while a cycle runs joins that cycle. The route request manager
// drives the source through its OnlineServiceRequest face.
//
// Threads: the connection service calls the connection and request listeners on its worker; Start,
// Stop and ResetConnection come from the engine's callers and must hold no engine lock (they may
// wait for that worker to park, and it takes those locks). The reply is checked and reported
// under the shared lock and then the store's lock; reads, part decoding and the batch run with
// neither held. The connection lock is a leaf: no other lock is taken and no listener is called
// while it is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/OnlineServiceHolder.h"
#include "traffic/online/OnlineAccount.h"
#include "traffic/online/TrafficAreaRequest.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/MessageSource.h"
#include "traffic/sources/OnlineServiceRequest.h"

class DecompressAdapter;
class EngineStorage;
class FreeMemoryProbe;
class LanguageInfo;
class LastReplyStore;
class LockFactory;
class Lockable;
class ReplyPartData;
class ReplyPartList;
class TmcLocationResolver;
class TtiEventCatalog;
class TtiHttpReply;
class TtiHttpRequest;
class XmlParser;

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
  EngineStorage* storage = nullptr;  // the traffic folder and section: settings, files, clock
  void* onlineHelper = nullptr;      // the host's object, kept as it is
  DecompressAdapter* decompressor = nullptr;
  std::int32_t mode = 1;  // the compress flag: binary parts wanted, last reply stored compressed
  XmlParser* xmlParser = nullptr;
};

class OnlineTrafficSource : public OnlineMessageSource, public OnlineServiceRequest {
 public:
  static constexpr std::int32_t kSourceId = 1;
  static constexpr std::int32_t kCompatibleMask = 69;
  static constexpr const char* kServerPath = "/nc/servlet/NavigationUserFrontend";
  static constexpr std::uint16_t kServerPort = 80;
  // A name that resolves nowhere: an unconfigured device reaches nobody ("Host" and "Port" name
  // the service).
  static constexpr const char* kDefaultServerHost = "traffic.velomar.invalid";
  static constexpr std::uint16_t kDefaultProxyPort = 8080;

  // Source state while a request runs (the pipeline's states are 0, 2 and 3).
  static constexpr std::int32_t kRequesting = 1;
  // Statuses of the exchange.
  static constexpr std::int32_t kStatusParsed = 1;
  static constexpr std::int32_t kStatusCannotConnect = 3;
  static constexpr std::int32_t kStatusRetrying = 4;
  static constexpr std::int32_t kStatusLost = 5;
  static constexpr std::int32_t kStatusOtherReply = 6;
  static constexpr std::int32_t kStatusServerError = 7;
  static constexpr std::int32_t kStatusBadReply = 8;
  static constexpr std::int32_t kStatusBadPart = 9;

  static constexpr std::int32_t kTrafficReply = 150;
  static constexpr int kMaxRetries = 2;
  // The reply document is read byte by byte into memory: a longer one is refused (status 8).
  static constexpr std::uint32_t kMaxReplyText = 1u << 20;
  static constexpr int kAddressSize = 255;

  explicit OnlineTrafficSource(const OnlineTrafficSourceSetup& setup);
  // Ends a running exchange (waits for the connection's worker unless called on it).
  ~OnlineTrafficSource() override;

  // Services handed over after construction.
  void SetEngineLock(Lockable* lock) { sharedLock_ = lock; }
  void SetStoreLock(Lockable* lock) { storeLock_ = lock; }
  void SetOnlineService(OnlineServiceHolder* service) { onlineService_ = service; }
  void SetFreeMemory(FreeMemoryProbe* probe) { freeMemory_ = probe; }
  void SetLanguage(LanguageInfo* language) { language_ = language; }
  void SetAccount(const OnlineAccount& account) { account_ = account; }
  // The host's XML reader (before the first Start).
  void SetXmlParser(XmlParser* parser);
  // How long a finished reply waits for a resolver busy with the other source's batch before the
  // cycle ends with status 8 (its records stay pending).
  void SetResolverWait(std::uint32_t milliseconds) { resolverWaitMs_.store(milliseconds); }

  const OnlineTrafficSourceSetup& GetSetup() const { return setup_; }
  OnlineServiceRequest* GetRequestInterface() { return this; }
  // Starts that began a cycle.
  std::int32_t GetRequestCount() const { return requests_.load(); }
  OnlineMessageBook& GetOnlineBook() { return book_; }
  LastReplyStore& GetLastReplyStore() { return *lastReplyStore_; }
  // No exchange is running.
  bool IsIdle();
  // Whether a request listener is set (the route request manager that started an update).
  bool HasRequestListener() const { return serviceEvents_.listener.load() != nullptr; }
  Lockable* GetConnectionLock() const { return connectionLock_.get(); }
  // The resume offset the next request of this cycle carries.
  std::uint32_t GetResumeOffset();

  // TrafficSource.
  int Start(TrafficArea* area) override;
  void Stop() override;
  int LoadLastReply() override;
  void ResetConnection() override;
  // MessageSource: the merged messages are written to the last-reply file.
  int AfterMerge() override;

  // OnlineServiceRequest.
  void SetRequestListener(ServiceRequestListener* listener) override;
  void StartRequest(std::int32_t value) override;
  void CancelRequest() override;
  void PrepareRetry() override { ResetConnection(); }
  bool GetConfirmFirst() override { return holdOnStart != 0; }
  bool GetConfirmService() override { return holdOnContinue != 0; }
  bool GetLastAnswerTime(std::uint32_t& time) override;

 private:
  // Marks the source idle and forgets the connection and its retries; true when an exchange ran.
  bool EndExchange();
  // The connection listener given to Open: connected, connect failed, lost, round ended.
  class ConnectionSide : public ConnectionListener {
   public:
    explicit ConnectionSide(OnlineTrafficSource& source) : source_(source) {}
    void OnConnected(RequestQueue* queue) override { source_.OnConnected(queue); }
    void OnError(bool cancelled) override;
    void OnClosed() override { source_.OnConnectionLost(true); }
    void OnResponse(ResponseHeadView*, BodyReader*) override {}

   private:
    OnlineTrafficSource& source_;
  };
  // The listener of each request sent: its reply, or its cancellation.
  class RequestSide : public ConnectionListener, public BodyReadListener {
   public:
    explicit RequestSide(OnlineTrafficSource& source) : source_(source) {}
    void OnConnected(RequestQueue*) override {}
    void OnError(bool) override { source_.OnRequestCancelled(); }
    void OnClosed() override {}
    void OnResponse(ResponseHeadView* head, BodyReader* body) override { source_.OnReplyHeaders(head, body); }
    void OnBodyData(BodyReader* reader, bool ok) override { source_.OnReadComplete(reader, ok); }

   private:
    OnlineTrafficSource& source_;
  };
  // Hands the source's statuses to the request listener as service events.
  class ServiceEvents : public TrafficStatusListener {
   public:
    void OnStatus(const TrafficSourceStatus& status) override;
    void OnProgress(std::int32_t percent) override;
    std::atomic<ServiceRequestListener*> listener{nullptr};
  };

  enum class ReadResult : std::uint8_t { kRead, kWaiting, kFailed };
  enum class Phase : std::uint8_t { kText, kSeparator, kParts };

  // Connection events (the service's worker).
  void OnConnected(RequestQueue* queue);
  void OnConnectFailed();
  void OnConnectionLost(bool cancelled);
  // The queue cancelled the request sent (it never answered it).
  void OnRequestCancelled();
  void OnReplyHeaders(ResponseHeadView* head, BodyReader* body);
  void OnReadComplete(BodyReader* reader, bool ok);
  // Hands a copy of the prepared request, with the area of this send, to the queue.
  void Send(RequestQueue* queue, std::unique_ptr<TtiHttpRequest> request);

  // Reads and handles the reply from where the last read stopped.
  void ReadReply();
  // The reply document once read: parsed, checked and reported; false when the cycle ends here.
  bool HandleReplyText();
  // One read into buffer; a read that waited is finished by the next call for the same buffer.
  ReadResult Read(void* buffer, std::uint32_t size);
  ReadResult ReadUntilTerminator();
  ReadResult ReadSeparator();
  ReadResult ReadPart(ReplyPartData& part);
  bool HandlePart(ReplyPartData& part);
  // A read failed: the resume offset is kept for the next request of the cycle, then the loss.
  void LoseReply();
  // The end of a cycle: the exchange is closed, then the batch runs when the reply was read whole.
  void End(std::int32_t status, std::int32_t value = 0);
  // Runs the reply's batch; waits a bounded time while the other source holds the resolver.
  void ProcessReply();
  void ResetParts();
  bool HasUnreadParts() const;
  void ForgetLastAddress();

  OnlineTrafficSourceSetup setup_;
  OnlineMessageBook book_;
  std::unique_ptr<LastReplyStore> lastReplyStore_;
  XmlParser* xmlParser_;
  DecompressAdapter* compressor_;
  EngineStorage* storage_;
  std::uint8_t compressFlag_;
  Lockable* sharedLock_ = nullptr;
  Lockable* storeLock_ = nullptr;
  OnlineServiceHolder* onlineService_ = nullptr;
  FreeMemoryProbe* freeMemory_ = nullptr;
  LanguageInfo* language_ = nullptr;
  OnlineAccount account_;
  std::atomic<std::uint32_t> resolverWaitMs_{30000};
  std::atomic<std::int32_t> requests_{0};

  ConnectionSide connectionSide_{*this};
  RequestSide requestSide_{*this};
  ServiceEvents serviceEvents_;

  // Guarded by the connection lock.
  std::unique_ptr<Lockable> connectionLock_;
  bool idle_ = true;
  bool awaitingConnect_ = false;  // Open was called: what the previous round reports is stale
  bool resent_ = false;           // the request went to the queue again after a loss, unanswered yet
  bool opened_ = false;           // the service was opened with this source as its listener
  int retries_ = 0;
  RequestQueue* connection_ = nullptr;
  std::unique_ptr<TtiHttpRequest> preparedRequest_;
  TrafficAreaRequest areaRequest_;

  // The reply being read (the worker's alone).
  BodyReader* reader_ = nullptr;
  std::uint32_t readCount_ = 0;
  bool delivered_ = false;  // a read that waited has completed ...
  bool readOk_ = false;     // ... and succeeded
  Phase phase_ = Phase::kText;
  std::uint32_t contentLength_ = 0;
  std::unique_ptr<TtiHttpReply> reply_;
  bool replyUsable_ = false;  // a valid traffic reply without error
  std::string text_;
  char textByte_ = 0;
  bool textTooLong_ = false;
  std::uint8_t separator_[2] = {};
  std::uint32_t separatorRead_ = 0;
  TrafficAreaRequest sendArea_;
  // The parts of the current cycle (kept across a loss for the resumed request).
  std::unique_ptr<ReplyPartList> partList_;
  std::unique_ptr<std::uint8_t[]> partBuffer_;
  std::uint32_t partBufferSize_ = 0;
  int partIndex_ = 0;
  std::uint8_t leadByte_ = 0;
  std::uint32_t streamPosition_ = 0;
  std::uint32_t progressBytes_ = 0;
  std::uint32_t progressTotal_ = 0;
};
