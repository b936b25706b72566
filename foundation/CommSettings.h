// The GPRS and dial-up connection settings as the application services hand them out: the object
// is created on first use through a factory that device services install, and reached through
// its settings interface.
#pragma once

// The settings interface of the connection settings.
class ConnectionSettings {
 public:
  virtual ~ConnectionSettings() = default;
};

class CommSettings : public ConnectionSettings {
 public:
  ~CommSettings() override = default;

  ConnectionSettings* GetSettingsInterface() { return this; }
};

// Makes the program's connection settings; null when they cannot be made.
using CommSettingsFactory = CommSettings* (*)();
