// The online connection service of the engine's parameter block: opens the request queue of its
// client on a host and port. The host stops the client's worker before the engine goes away.
#pragma once

#include "app/OnlineServiceClient.h"
#include "engine/OnlineServiceHolder.h"

class OnlineServiceHolderAdapter : public OnlineServiceHolder {
 public:
  explicit OnlineServiceHolderAdapter(StreamReader* source = nullptr) : client_(source) {}

  void Open(const char* host, std::uint16_t port, ConnectionListener* listener) override {
    client_.SetConnectionListener(listener);
    client_.Open(host, port);
  }
  void Pause() override { client_.Pause(); }

  OnlineServiceClient& GetClient() { return client_; }

 private:
  OnlineServiceClient client_;
};
