// The offline connection: a connection service with the online one's operations that never
// touches the network. Half a second after Open it reports the connection and an empty response;
// a body read stays pending until the next tick, which completes it with no bytes.
#pragma once

#include "engine/OnlineServiceHolder.h"
#include "foundation/HttpHeaders.h"
#include "foundation/Timer.h"

class TimerManager;

class AsyncTimerAdapter : public OnlineServiceHolder, public RequestQueue, public BodyReader {
 public:
  static constexpr std::int32_t kTickMs = 500;

  // Timers run on the given manager (the program's TimerManager when null).
  explicit AsyncTimerAdapter(TimerManager* timers = nullptr);
  ~AsyncTimerAdapter() override;

  // OnlineServiceHolder: host and port are not used. Pause closes.
  void Open(const char* host, std::uint16_t port, ConnectionListener* listener) override;
  void Pause() override { Close(); }
  // Stops the ticks; the listener hears OnClosed and is forgotten.
  void Close();

  // RequestQueue: requests are taken and dropped (no listener call); the connection has nothing
  // to close.
  void Enqueue(HttpRequest* request) override { delete request; }
  int CloseConnection() override { return 0; }
  int NoOp(char*, std::uint32_t) override { return 0; }

  // BodyReader: every read is pending until the next tick.
  bool ReadBody(void* buffer, std::uint32_t size, std::uint32_t& count, BodyReadListener* listener) override;

  bool IsOpen() const { return listener_ != nullptr; }

 private:
  class Tick : public Timer {
   public:
    explicit Tick(AsyncTimerAdapter& owner) : Timer(kTickMs, true), owner_(owner) {}
    void OnTimer() override { owner_.OnTick(); }

   private:
    AsyncTimerAdapter& owner_;
  };

  void OnTick();
  TimerManager* Timers();

  TimerManager* timers_;
  Tick tick_{*this};
  ConnectionListener* listener_ = nullptr;
  BodyReadListener* bodyListener_ = nullptr;
  bool fired_ = false;
  HttpHeaders emptyHead_;
};
