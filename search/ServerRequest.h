// One map-data request of a stepped search job. The server answers on its own worker with no lock
// held, while the job is stepped on its owner's thread: the server's call only marks the request
// answered and wakes the owner (its listener), and the job takes the answer up in its next step.
//
// What the server writes lives in a record of its own, which stays alive until both the job and
// the server are done with it: a job may be restarted or deleted while its answer is on its way
// (the server's call then ends on the record alone).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/NavJob.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/MapRequestResults.h"

class ServerRequest {
 public:
  // The outputs of the requests the search jobs make.
  struct Outputs {
    Outputs() = default;
    ~Outputs() {
      MapDataServer::FreeElementLists(points);
      MapDataServer::FreeLinkShapeResults(links, weights);
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    int resultFlag = 0;  // 1: nothing could be read
    MapNameRecordCopy record;
    MapPointList* points = nullptr;
    std::uint32_t polylineCount = 0;
    RunTableCopy runs;            // type 7
    IdList* links = nullptr;      // link shape
    ByteArray* weights = nullptr;
  };

  ServerRequest() = default;
  ~ServerRequest() { Withdraw(); }
  ServerRequest(const ServerRequest&) = delete;
  ServerRequest& operator=(const ServerRequest&) = delete;

  // Told (request id, value, 0) on the server's worker when a pending request has been answered.
  // It must outlive the requests it is told of.
  void SetListener(NavJobCallback* listener, std::uintptr_t value) {
    listener_ = listener;
    listenerValue_ = value;
  }

  // Withdraws what is outstanding, then submits: submit(server, outputs, callback, &requestId)
  // makes the server call and answers its result (1 pending, anything else answered at once).
  template <typename Submit>
  void Send(MapDataServer* server, Submit submit) {
    Withdraw();
    server_ = server;
    call_ = new Call(listener_, listenerValue_);
    if (submit(*server, call_->outputs, static_cast<NavJobCallback*>(call_), &requestId_) == 1) {
      pending_ = true;
    } else {
      call_->answered.store(true, std::memory_order_relaxed);
      call_->Release();  // no call of the server follows
    }
  }

  // True while a request has been sent and its answer has not come.
  bool IsPending() const { return call_ != nullptr && !call_->answered.load(std::memory_order_acquire); }
  // The answer; null while pending or when nothing was sent.
  Outputs* Answer() { return call_ != nullptr && !IsPending() ? &call_->outputs : nullptr; }
  // Cancels a pending request and drops the answer.
  void Withdraw();

 private:
  class Call : public NavJobCallback {
   public:
    Call(NavJobCallback* listener, std::uintptr_t value) : listener_(listener), value_(value) {}
    void OnDataReady(std::uintptr_t requestId, std::uintptr_t, std::uintptr_t) override;
    void Release() {
      if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    Outputs outputs;
    std::atomic<bool> answered{false};
    std::atomic<bool> withdrawn{false};

   private:
    std::atomic<int> refs_{2};  // the request's owner and the server
    NavJobCallback* listener_;
    std::uintptr_t value_;
  };

  MapDataServer* server_ = nullptr;
  Call* call_ = nullptr;
  int requestId_ = 0;
  bool pending_ = false;  // the server holds a reference to call_
  NavJobCallback* listener_ = nullptr;
  std::uintptr_t listenerValue_ = 0;
};

// A stepped job whose work is map-data requests, one at a time. Its owner may give a listener,
// told on the server's worker when an answer has come, to wake the thread that steps the job.
class ServerRequestJob : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  void SetListener(NavJobCallback* listener, std::uintptr_t value) { request_.SetListener(listener, value); }

 protected:
  ServerRequest request_;
};
