// The GPRS and dial-up connection settings as the application services hand them out: the object
// is created on first use through a factory that device services install, and reached through
// its settings interface.
#pragma once

class ConnectionStateListener;
class Modem;
class PriorityStateTable;
class String;
class ValueListener;

// The settings interface of the connection settings.
class ConnectionSettings {
 public:
  virtual ~ConnectionSettings() = default;
};

class CommSettings : public ConnectionSettings {
 public:
  ~CommSettings() override = default;

  ConnectionSettings* GetSettingsInterface() { return this; }

  // Wiring by the application core's connection component: the phone modem and the navigation
  // component's status table, then the set-up; Release undoes it at shutdown.
  virtual void SetModem(Modem*) {}
  virtual void SetStatusTable(PriorityStateTable*) {}
  virtual bool Initialise() { return true; }
  virtual void Release() {}
  // Texts of the skin handed over at start; only the second one is used (the connection set-up
  // is applied again with it).
  virtual void SetConnectionText1(const String&) {}
  virtual void SetConnectionText2(const String&) {}
  virtual void SetConnectionText3(const String&) {}
  // The status monitor's listeners: the connection state (0 to 11) and the communication events
  // (event, flag). Each removal takes its listener off, after which it is no longer called.
  virtual void AddConnectionStateListener(ConnectionStateListener*) {}
  virtual void RemoveConnectionStateListener(ConnectionStateListener*) {}
  virtual void AddEventListener(ValueListener*) {}
  virtual void RemoveEventListener(ValueListener*) {}
  // Ends a connection that the destination input no longer needs (its three values say how); the
  // connection settings of this system hold no connection of their own, so nothing happens.
  virtual void Disconnect(int, int, int) {}
  // Sets up the connection a route request needs: 0 started, 1 it cannot be set up, 2 refused.
  // Until connections are set up here, none can be.
  virtual int Connect() { return 1; }
  // True when a connection stands or was set up now; false without one.
  virtual bool EnsureConnected() { return false; }
  virtual bool IsConnected() { return false; }
};

// Makes the program's connection settings; null when they cannot be made.
using CommSettingsFactory = CommSettings* (*)();
