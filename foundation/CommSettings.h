// The GPRS and dial-up connection settings as the application services hand them out: the object
// is created on first use through a factory that device services install, and reached through
// its settings interface. The bodies here do nothing, so that a program without device services
// (and the tests of its users) has settings that never connect.
#pragma once

#include <vector>

#include "foundation/String.h"

class ModemStatusListener;
class Modem;
class PriorityStateTable;
class ValueListener;

// Told the serial number of the phone module when one was asked for.
class SerialNumberListener {
 public:
  virtual ~SerialNumberListener() = default;
  virtual void OnSerialNumber(const char* text) = 0;
};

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
  // Texts of the skin handed over at start; only the second one is used: it names the SIM's own
  // connection among the dial-up entries, and the connection worker runs only once it came.
  virtual void SetConnectionText1(const String&) {}
  virtual void SetConnectionText2(const String&) {}
  virtual void SetConnectionText3(const String&) {}
  // The modem status listeners (0 to 11, see ModemStatusListener) and the connection state
  // listeners (ValueListener: the connection state, 8192 connected, 8193 disconnected, 1 port
  // opened and the other dialling states, with the dialer's error code). Each removal takes its
  // listener off, after which it is no longer called.
  virtual void AddModemStatusListener(ModemStatusListener*) {}
  virtual void RemoveModemStatusListener(ModemStatusListener*) {}
  virtual void AddConnectionStateListener(ValueListener*) {}
  virtual void RemoveConnectionStateListener(ValueListener*) {}
  // Ends the connection: the first flag is the reason to hang up at once, the second asks for a
  // redial; the third is not used by the connection set-up. Nothing without a connection.
  virtual void Disconnect(int, int, int) {}
  // Sets up the connection a route request needs: 0 requested or adopted, 1 nothing to connect,
  // 2 the automatic configuration failed.
  virtual int Connect() { return 1; }
  // True when a connection stands or can be set up (the check asks the worker to prepare it).
  virtual bool EnsureConnected() { return false; }
  // True while dialling or connected.
  virtual bool IsConnected() { return false; }

  // The serial number of the phone module, handed to the serial number listener.
  virtual void RequestSerialNumber() {}
  virtual void SetSerialNumberListener(SerialNumberListener*) {}
  // The dial-up and GPRS entries, and the switches of the connection settings screen.
  virtual String GetConnectionName() { return String(); }
  virtual void SetConnectionName(const String&) {}
  virtual String GetGprsConnectionName() { return String(); }
  virtual void SetGprsConnectionName(const String&, const String&) {}
  virtual int GetSimConnection() { return 0; }
  virtual void SetSimConnection(int) {}
  virtual bool GetGprsAlwaysOn() { return false; }
  virtual void SetGprsAlwaysOn(bool) {}
  virtual bool GetUseConnMgr() { return false; }
  virtual void SetUseConnMgr(bool) {}
  virtual bool GetUseAutoConfig() { return false; }
  virtual void SetUseAutoConfig(bool) {}
  virtual bool GetUseGprs() { return false; }
  virtual void SetUseGprs(bool) {}
  virtual bool IsDialUpOnly() { return false; }
  // The entries of the device's connection list, sorted into dial-up and GPRS entries (either
  // list may be null), with the positions of the chosen ones (-1 when not listed); false when no
  // connection list could be opened.
  virtual bool ListConnections(std::vector<String>*, std::vector<String>*, int* dialUpIndex, int* gprsIndex) {
    if (dialUpIndex) *dialUpIndex = -1;
    if (gprsIndex) *gprsIndex = -1;
    return false;
  }
};

// Makes the program's connection settings; null when they cannot be made.
using CommSettingsFactory = CommSettings* (*)();
