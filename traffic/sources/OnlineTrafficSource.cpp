#include "traffic/sources/OnlineTrafficSource.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "engine/EngineStorage.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/XmlParser.h"
#include "traffic/online/LastReplyStore.h"
#include "traffic/online/MemoryCharSource.h"
#include "traffic/online/ReplyPart.h"
#include "traffic/online/TtiHttpReply.h"
#include "traffic/online/TtiHttpRequest.h"
#include "traffic/sources/TrafficArea.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/MessageXmlHandler.h"

namespace {

constexpr char kTerminator[] = "</res>";
constexpr std::size_t kTerminatorLength = sizeof kTerminator - 1;
constexpr std::uint32_t kPartReadBytes = 512;
constexpr std::uint32_t kResolverPollMs = 50;

// A decimal header value; 0 when absent or not a number that fits.
std::uint32_t DecimalValue(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  std::uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void OnlineTrafficSource::ConnectionSide::OnError(bool cancelled) {
  // Cancelled: resolving or connecting failed. Otherwise the connection broke under an exchange.
  if (cancelled) {
    source_.OnConnectFailed();
  } else {
    source_.OnConnectionLost(false);
  }
}

void OnlineTrafficSource::ServiceEvents::OnStatus(const TrafficSourceStatus& status) {
  ServiceRequestListener* target = listener.load();
  if (target == nullptr) return;
  ServiceEventRecord event;
  event.type = status.code;
  event.code = status.code == kStatusServerError ? status.value : 0;
  event.flag = status.extra != 0;
  target->OnServiceEvent(event);
}

void OnlineTrafficSource::ServiceEvents::OnProgress(std::int32_t percent) {
  ServiceRequestListener* target = listener.load();
  if (target != nullptr) target->OnServiceProgress(percent);
}

OnlineTrafficSource::OnlineTrafficSource(const OnlineTrafficSourceSetup& setup)
    : OnlineMessageSource(setup.sourceId, setup.compatibleMask, setup.manager, setup.resolver, setup.eventTypes,
                          setup.lockFactory, setup.storage),
      setup_(setup),
      book_(setup.lockFactory),
      xmlParser_(setup.xmlParser),
      compressor_(setup.decompressor),
      storage_(setup.storage),
      compressFlag_(setup.mode != 0 ? 1 : 0) {
  SetBook(&book_);
  if (setup.lockFactory != nullptr) connectionLock_.reset(setup.lockFactory->CreateLock());
  lastReplyStore_ = std::make_unique<LastReplyStore>(setup.manager, setup.resolver, setup.eventTypes,
                                                     setup.lockFactory, setup.storage, xmlParser_, compressor_);
  // The route request manager lets an update wait for its go-ahead before it starts the source.
  holdOnStart = 1;
  holdOnContinue = 1;
  statusListener = &serviceEvents_;
  areaRequest_.compressFlag = compressFlag_;
}

OnlineTrafficSource::~OnlineTrafficSource() {
  bool opened = false;
  {
    ScopedLock hold(connectionLock_.get());
    opened = opened_;
    idle_ = true;
    awaitingConnect_ = false;
    connection_ = nullptr;
  }
  // The service's worker still knows this source as its listener: once parked it calls nothing
  // more, also not when the host stops it later.
  if (opened && onlineService_ != nullptr) onlineService_->Pause();
  // The engine removed the source (and its messages) from the manager before; the stored reply's
  // source, which the engine does not list, goes here.
  StoredTrafficSource& stored = lastReplyStore_->GetStoredSource();
  if (manager != nullptr) manager->RemoveSource(&stored);
  SetBook(nullptr);
}

void OnlineTrafficSource::SetXmlParser(XmlParser* parser) {
  xmlParser_ = parser;
  lastReplyStore_ = std::make_unique<LastReplyStore>(setup_.manager, setup_.resolver, setup_.eventTypes,
                                                     setup_.lockFactory, setup_.storage, parser, compressor_);
}

bool OnlineTrafficSource::IsIdle() {
  ScopedLock hold(connectionLock_.get());
  return idle_;
}

std::uint32_t OnlineTrafficSource::GetResumeOffset() {
  ScopedLock hold(connectionLock_.get());
  return preparedRequest_ != nullptr ? preparedRequest_->resumeOffset : 0;
}

int OnlineTrafficSource::Start(TrafficArea* area) {
  bool opened = false;
  {
    // A cycle that runs (or retries a lost connection) answers this Start with its own end: a
    // second request on the wire would be cancelled by the first one's end, or race its resume.
    ScopedLock hold(connectionLock_.get());
    if (!idle_) return 1;
    opened = opened_;
  }
  // The worker of the last cycle may still be in a round (a connect it tries again after a
  // failure, a close): parked first, anything it reports comes while the source is idle and is
  // not taken for this cycle's end.
  if (opened && onlineService_ != nullptr) onlineService_->Pause();
  MessageSource::Start(nullptr);
  SetState(kRequesting);
  std::unique_ptr<TtiHttpRequest> request =
      CreateTtiHttpRequest(storage_, setup_.serverHost.c_str(), setup_.serverPath.c_str(), setup_.serverPort, &account_);

  // The address: the proxy when one is configured, else the service; a remembered peer address
  // goes first.
  char address[kAddressSize + 1] = {};
  std::uint32_t port = setup_.serverPort;
  if (storage_ != nullptr) {
    char proxy[kAddressSize + 1] = {};
    char lastIp[kAddressSize + 1] = {};
    const bool proxied = storage_->ReadText("Proxy", proxy, sizeof proxy, "");
    storage_->ReadText("LastIP", lastIp, sizeof lastIp, "");
    if (proxied) {
      std::memcpy(address, proxy, sizeof address);
      storage_->ReadValue("ProxyPort", port, kDefaultProxyPort);
    } else {
      storage_->ReadText("Host", address, sizeof address, setup_.serverHost.c_str());
      storage_->ReadValue("Port", port, setup_.serverPort);
    }
    if (lastIp[0] != 0) std::memcpy(address, lastIp, sizeof address);
  } else {
    std::strncpy(address, setup_.serverHost.c_str(), kAddressSize);
  }

  const bool known = book_.GetActiveCount() > 0;
  {
    ScopedLock hold(connectionLock_.get());
    if (!idle_) return 1;  // another Start came first
    areaRequest_ = TrafficAreaRequest();
    areaRequest_.compressFlag = compressFlag_;
    if (area != nullptr) {
      areaRequest_.radius = area->radius;
      areaRequest_.centre = area->centre;
    }
    areaRequest_.hasOwner = known;
    preparedRequest_ = std::move(request);
    if (preparedRequest_ != nullptr) {
      preparedRequest_->requestType = TtiHttpRequest::kTrafficRequest;
      preparedRequest_->account = &account_;
      preparedRequest_->languageInfo = language_;
      preparedRequest_->areaRequest = &areaRequest_;
    }
    retries_ = 0;
    resent_ = false;
    connection_ = nullptr;
    if (preparedRequest_ != nullptr && onlineService_ != nullptr) {
      idle_ = false;
      awaitingConnect_ = true;
    }
  }
  ++requests_;
  if (preparedRequest_ == nullptr || onlineService_ == nullptr) {
    // No request can be made of these settings, or there is no connection service.
    SetState(kIdle);
    SendStatus(kStatusCannotConnect);
    return 1;
  }
  {
    ScopedLock hold(connectionLock_.get());
    opened_ = true;
  }
  onlineService_->Open(address, static_cast<std::uint16_t>(port), &connectionSide_);
  return 1;
}

void OnlineTrafficSource::Stop() {
  // Stopped first: a batch the worker is about to run finds the source stopped.
  MessageSource::Stop();
  const bool running = EndExchange();
  if (running && onlineService_ != nullptr) onlineService_->Pause();
}

void OnlineTrafficSource::ResetConnection() {
  // The next Start begins a fresh cycle on a new connection. The exchange ends quietly: the round
  // that the pause ends reports nothing once the source is idle.
  const bool running = EndExchange();
  if (!running) return;
  // No longer requesting: the state says so until the next Start.
  SetState(kIdle);
  if (onlineService_ != nullptr) onlineService_->Pause();
}

bool OnlineTrafficSource::EndExchange() {
  ScopedLock hold(connectionLock_.get());
  const bool running = !idle_;
  idle_ = true;
  awaitingConnect_ = false;
  retries_ = 0;
  connection_ = nullptr;
  return running;
}

int OnlineTrafficSource::LoadLastReply() { return lastReplyStore_->Load(compressFlag_ != 0); }

int OnlineTrafficSource::AfterMerge() {
  lastReplyStore_->Save(book_, compressFlag_ != 0);
  return 0;
}

void OnlineTrafficSource::SetRequestListener(ServiceRequestListener* listener) {
  // The forwarder stays the status listener: the worker threads read that pointer while the
  // manager sets and clears its own listener from its threads.
  serviceEvents_.listener.store(listener);
}

void OnlineTrafficSource::StartRequest(std::int32_t) { Start(nullptr); }

void OnlineTrafficSource::CancelRequest() { Stop(); }

bool OnlineTrafficSource::GetLastAnswerTime(std::uint32_t& time) {
  time = 0;
  if (manager != nullptr) manager->Lock();
  DateTime last = lastUpdate;
  if (manager != nullptr) manager->Unlock();
  if (last.Equals(DateTime(1970, 1, 1, 0, 0, 0))) return false;
  time = last.ToUnixSeconds();
  return true;
}

void OnlineTrafficSource::ForgetLastAddress() {
  if (storage_ != nullptr) storage_->WriteText("LastIP", "");
}

void OnlineTrafficSource::OnConnected(RequestQueue* queue) {
  if (queue == nullptr) return;
  std::unique_ptr<TtiHttpRequest> request;
  {
    ScopedLock hold(connectionLock_.get());
    if (idle_) {
      request = nullptr;
    } else {
      awaitingConnect_ = false;
      connection_ = queue;
      if (preparedRequest_ != nullptr) request = std::make_unique<TtiHttpRequest>(*preparedRequest_);
      sendArea_ = areaRequest_;
    }
  }
  if (request == nullptr) {
    if (IsIdle()) queue->Pause();
    return;
  }
  // The service gives no peer address (the call answers 0): only a text it really wrote counts.
  char peer[80] = {};
  if (queue->NoOp(peer, sizeof peer - 1) > 0 && peer[0] != 0 && storage_ != nullptr) {
    peer[sizeof peer - 1] = 0;
    storage_->WriteText("LastIP", peer);
  }
  Send(queue, std::move(request));
}

void OnlineTrafficSource::Send(RequestQueue* queue, std::unique_ptr<TtiHttpRequest> request) {
  if (sendArea_.hasOwner) book_.CollectKnownMessages(sendArea_.knownMessages);
  request->areaRequest = &sendArea_;
  request->listener = &requestSide_;
  if (request->BuildBody()) {
    queue->Enqueue(request.release());
    return;
  }
  // Without its body the request asks the service nothing (it was once sent with Content-Length 0
  // all the same): the cycle ends as one whose connection is lost for good.
  {
    ScopedLock hold(connectionLock_.get());
    if (idle_) return;
    connection_ = nullptr;
    idle_ = true;
    retries_ = 0;
  }
  if (onlineService_ != nullptr) onlineService_->Pause();
  SetState(kIdle);
  SendStatus(kStatusLost);
}

void OnlineTrafficSource::OnRequestCancelled() {
  bool resent = false;
  {
    ScopedLock hold(connectionLock_.get());
    resent = resent_;
  }
  // A request sent again after a loss waits in the queue for its new connection: cancelled before
  // any answer, that connection could not be made.
  if (resent) {
    OnConnectFailed();
  } else {
    OnConnectionLost(true);
  }
}

void OnlineTrafficSource::OnConnectFailed() {
  {
    ScopedLock hold(connectionLock_.get());
    if (idle_) return;
    idle_ = true;
    awaitingConnect_ = false;
    retries_ = 0;
    connection_ = nullptr;
  }
  SetState(kIdle);
  SendStatus(kStatusCannotConnect);
}

void OnlineTrafficSource::OnConnectionLost(bool cancelled) {
  std::unique_ptr<TtiHttpRequest> retry;
  std::uint32_t resume = 0;
  RequestQueue* queue = nullptr;
  {
    ScopedLock hold(connectionLock_.get());
    // After the cycle's end, or from the round that Start's Open is replacing: nothing to report.
    if (idle_ || awaitingConnect_) return;
    queue = connection_;
    if (retries_ < kMaxRetries && !cancelled && queue != nullptr && preparedRequest_ != nullptr) {
      ++retries_;
      resent_ = true;
      resume = preparedRequest_->resumeOffset;
      retry = std::make_unique<TtiHttpRequest>(*preparedRequest_);
      sendArea_ = areaRequest_;
    } else {
      connection_ = nullptr;
      idle_ = true;
      retries_ = 0;
    }
  }
  ForgetLastAddress();
  if (retry != nullptr) {
    SendStatus(kStatusRetrying, 0, static_cast<std::int32_t>(resume));
    // The prepared request goes out again, with its resume offset, on the same queue, which
    // connects anew for it once the broken connection is closed. The service is not reopened from
    // here: an Open resumes the service's worker, which a Stop or ResetConnection from another
    // thread may be waiting to see parked. Such a Stop makes the queue refuse or cancel the
    // request while the source is idle, which reports nothing.
    queue->CloseConnection();
    Send(queue, std::move(retry));
    return;
  }
  if (!cancelled && onlineService_ != nullptr) onlineService_->Pause();
  SetState(kIdle);
  SendStatus(kStatusLost);
}

void OnlineTrafficSource::OnReplyHeaders(ResponseHeadView* head, BodyReader* body) {
  {
    ScopedLock hold(connectionLock_.get());
    if (idle_) return;
    resent_ = false;
  }
  contentLength_ = head != nullptr ? DecimalValue(head->GetHeaderValue("content-length")) : 0;
  phase_ = Phase::kText;
  reply_ = std::make_unique<TtiHttpReply>();
  replyUsable_ = false;
  text_.clear();
  textTooLong_ = false;
  separatorRead_ = 0;
  delivered_ = false;
  reader_ = body;
  ReadReply();
}

void OnlineTrafficSource::OnReadComplete(BodyReader* reader, bool ok) {
  if (IsIdle() || reader != reader_) return;
  delivered_ = true;
  readOk_ = ok;
  ReadReply();
}

OnlineTrafficSource::ReadResult OnlineTrafficSource::Read(void* buffer, std::uint32_t size) {
  if (delivered_) {
    delivered_ = false;
    return readOk_ ? ReadResult::kRead : ReadResult::kFailed;
  }
  readCount_ = 0;
  if (reader_ == nullptr || !reader_->ReadBody(buffer, size, readCount_, &requestSide_)) return ReadResult::kFailed;
  return readCount_ == 0 ? ReadResult::kWaiting : ReadResult::kRead;
}

OnlineTrafficSource::ReadResult OnlineTrafficSource::ReadUntilTerminator() {
  for (;;) {
    const ReadResult result = Read(&textByte_, 1);
    if (result != ReadResult::kRead) return result;
    if (readCount_ == 0) continue;
    text_.push_back(textByte_);
    // The text read so far ends with the whole terminator: the byte that breaks a partial match
    // is tested again as the start of a new one.
    if (text_.size() >= kTerminatorLength &&
        text_.compare(text_.size() - kTerminatorLength, kTerminatorLength, kTerminator) == 0) {
      return ReadResult::kRead;
    }
    if (text_.size() >= kMaxReplyText) {
      textTooLong_ = true;
      return ReadResult::kRead;
    }
  }
}

OnlineTrafficSource::ReadResult OnlineTrafficSource::ReadSeparator() {
  while (separatorRead_ < 2) {
    const ReadResult result = Read(separator_ + separatorRead_, 2 - separatorRead_);
    if (result != ReadResult::kRead) return result;
    separatorRead_ += readCount_;
  }
  return ReadResult::kRead;
}

bool OnlineTrafficSource::HasUnreadParts() const {
  return partList_ != nullptr && partIndex_ < partList_->GetSize();
}

void OnlineTrafficSource::ReadReply() {
  if (phase_ == Phase::kText) {
    const ReadResult result = ReadUntilTerminator();
    if (result == ReadResult::kWaiting) return;
    if (IsIdle()) return;
    if (result == ReadResult::kFailed) {
      LoseReply();
      return;
    }
    if (!HandleReplyText()) return;
    phase_ = Phase::kSeparator;
  }
  if (phase_ == Phase::kSeparator) {
    if (HasUnreadParts()) {
      const ReadResult result = ReadSeparator();
      if (result == ReadResult::kWaiting) return;
      if (IsIdle()) return;
      if (result == ReadResult::kFailed) {
        LoseReply();
        return;
      }
    }
    phase_ = Phase::kParts;
  }
  while (HasUnreadParts()) {
    ReplyPartData part;
    const ReadResult result = ReadPart(part);
    if (result == ReadResult::kWaiting) return;
    if (IsIdle()) return;
    if (result == ReadResult::kFailed) {
      LoseReply();
      return;
    }
    if (!HandlePart(part)) {
      ResetParts();
      End(kStatusBadPart);
      return;
    }
  }
  End(-1);
}

bool OnlineTrafficSource::HandleReplyText() {
  LockHolder shared(sharedLock_);
  LockHolder store(storeLock_);
  if (IsIdle()) return false;
  if (!textTooLong_ && xmlParser_ != nullptr) {
    MemoryCharSource source(text_.data(), static_cast<std::uint32_t>(text_.size()));
    TtiResponseParser parser(reply_.get(), GetXmlHandler());
    if (xmlParser_->Parse(&source, &parser, &parser)) reply_->valid = 0;
  } else {
    reply_->valid = 0;
  }
  const std::size_t textLength = text_.size();
  text_.clear();
  text_.shrink_to_fit();
  if (reply_->valid == 0) {
    // Nothing of the reply can be trusted, not even its parts.
    ResetParts();
    End(kStatusBadReply);
    return false;
  }
  if (reply_->errorCode != 0) {
    ForgetLastAddress();
    End(kStatusServerError, reply_->errorCode);
    return false;
  }
  if (reply_->type != kTrafficReply) {
    End(kStatusOtherReply);
    return false;
  }
  SendStatus(kStatusParsed);
  replyUsable_ = true;
  if (compressFlag_ == 0) return true;
  bool resuming = false;
  {
    ScopedLock hold(connectionLock_.get());
    resuming = preparedRequest_ != nullptr && preparedRequest_->resumeOffset != 0;
  }
  if (!resuming) {
    ResetParts();
    if (!TtiHttpReply::PartsWithinLimit(reply_->partList.get())) {
      // Refused as a part that cannot be used is, before a byte of it is read.
      End(kStatusBadPart);
      return false;
    }
    partList_ = std::move(reply_->partList);
    if (partList_ != nullptr && partList_->GetSize() > 0) {
      progressTotal_ = contentLength_ > 0 ? contentLength_ : (*partList_)[partList_->GetSize() - 1].end;
    }
    progressBytes_ = static_cast<std::uint32_t>(textLength) + 2;
  }
  return true;
}

OnlineTrafficSource::ReadResult OnlineTrafficSource::ReadPart(ReplyPartData& part) {
  const ReplyPart& listed = (*partList_)[partIndex_];
  const std::uint32_t start = listed.start;
  const std::uint32_t end = listed.end;
  if (end == 0 || end < start || start == 0) return ReadResult::kFailed;
  const std::uint32_t length = end - start + 1;
  if (partBuffer_ == nullptr) {
    partBuffer_.reset(new (std::nothrow) std::uint8_t[length]);
    if (partBuffer_ == nullptr) return ReadResult::kFailed;
    partBufferSize_ = length;
  } else if (partBufferSize_ != length) {
    ResetParts();
    return ReadResult::kFailed;
  }
  if (streamPosition_ < start) {
    // The lead byte: the part's index.
    const ReadResult result = Read(&leadByte_, 1);
    if (result != ReadResult::kRead) return result;
    streamPosition_ += readCount_;
    progressBytes_ += readCount_;
    if (readCount_ == 0) return ReadPart(part);
    if (streamPosition_ != start || leadByte_ != static_cast<std::uint8_t>(partIndex_)) return ReadResult::kFailed;
  }
  while (streamPosition_ <= end) {
    const std::uint32_t wanted = std::min(end - streamPosition_ + 1, kPartReadBytes);
    const ReadResult result = Read(partBuffer_.get() + (streamPosition_ - start), wanted);
    if (result != ReadResult::kRead) return result;
    if (IsIdle()) return ReadResult::kFailed;
    streamPosition_ += readCount_;
    progressBytes_ += readCount_;
    if (progressTotal_ > 0) {
      ReportProgress(static_cast<std::int32_t>(static_cast<double>(progressBytes_) / progressTotal_ * 100.0));
    }
  }
  part.SetData(std::move(partBuffer_), static_cast<std::int32_t>(length));
  partBufferSize_ = 0;
  part.uncompressedSize = listed.uncompressedSize;
  part.kind = listed.kind;
  ++partIndex_;
  return ReadResult::kRead;
}

bool OnlineTrafficSource::HandlePart(ReplyPartData& part) {
  if (part.kind != ReplyPart::kV) return false;
  if (part.uncompressedSize != 0 && !part.Decompress(compressor_)) return false;
  if (xmlParser_ != nullptr && part.GetData() != nullptr) {
    MemoryCharSource source(reinterpret_cast<const char*>(part.GetData()), static_cast<std::uint32_t>(part.length));
    xmlParser_->Parse(&source, GetXmlHandler(), GetXmlHandler());
  }
  return true;
}

void OnlineTrafficSource::LoseReply() {
  {
    ScopedLock hold(connectionLock_.get());
    if (phase_ == Phase::kParts && streamPosition_ > 1 && preparedRequest_ != nullptr) {
      preparedRequest_->resumeOffset = streamPosition_ - 1;
    } else if (phase_ == Phase::kParts) {
      ResetParts();
    }
  }
  text_.clear();
  reply_.reset();
  reader_ = nullptr;
  OnConnectionLost(false);
}

void OnlineTrafficSource::End(std::int32_t status, std::int32_t value) {
  bool wasRunning = false;
  {
    LockHolder shared(sharedLock_);
    LockHolder store(storeLock_);
    {
      ScopedLock hold(connectionLock_.get());
      wasRunning = !idle_;
      idle_ = true;
      awaitingConnect_ = false;
      retries_ = 0;
      // Forgotten: the next Start connects anew.
      connection_ = nullptr;
    }
    if (!wasRunning) return;
    if (status >= 0) {
      SetState(kIdle);
      SendStatus(status, value);
    }
  }
  if (onlineService_ != nullptr) onlineService_->Pause();
  text_.clear();
  reply_.reset();
  reader_ = nullptr;
  // A usable reply read whole (every listed part, or none listed) is processed once, with neither
  // lock held: a batch may merge on this thread.
  if (status < 0 && replyUsable_ && !HasUnreadParts()) ProcessReply();
}

void OnlineTrafficSource::ProcessReply() {
  replyUsable_ = false;
  std::uint32_t waited = 0;
  bool reported = false;
  for (;;) {
    const BatchResult result = RunBatch(!reported);
    reported = true;
    if (result != BatchResult::kBusy) return;
    if (GetResolver() == nullptr || IsStopped()) return;
    if (waited >= resolverWaitMs_.load()) {
      // The records stay pending for the next batch; this cycle ends.
      SetState(kIdle);
      SendStatus(kStatusBadReply);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kResolverPollMs));
    waited += kResolverPollMs;
  }
}

void OnlineTrafficSource::ResetParts() {
  partList_.reset();
  partBuffer_.reset();
  partBufferSize_ = 0;
  partIndex_ = 0;
  streamPosition_ = 0;
  progressBytes_ = 0;
  progressTotal_ = 0;
}
