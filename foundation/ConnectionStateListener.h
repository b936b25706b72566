// Told of the state of the data connection (a number from 0 to 11) by the connection settings.
#pragma once

class ConnectionStateListener {
 public:
  virtual ~ConnectionStateListener() = default;
  virtual void OnConnectionState(int state) = 0;
};
