// A bearer dialer makes and ends the data connection once the modem is prepared. Each dialer owns
// a hidden window of the class "Bearer" that receives the connection events of the remote access
// service (and the connection manager's status messages) and hands them to every listener of the
// process-wide dialer listener registry, as (connection state, error).
#pragma once

#include "platform/Types.h"

class String;
class ValueListener;

class BearerDialer {
 public:
  // The dial-event message of the remote access service and the connection manager's status.
  static constexpr ce::UINT kRasDialEvent = 0xCCCD;
  static constexpr ce::UINT kConnMgrStatus = 1693;
  static constexpr int kConnected = 8192;
  static constexpr int kDisconnected = 8193;
  static constexpr int kConnMgrOther = 0x3000;

  BearerDialer();
  virtual ~BearerDialer();
  BearerDialer(const BearerDialer&) = delete;
  BearerDialer& operator=(const BearerDialer&) = delete;

  // True when dialling started; error gets the service's code.
  virtual bool Dial(ce::DWORD& error) = 0;
  // True when the connection is ended or none exists.
  virtual bool HangUp() = 0;
  virtual bool FindActiveConnection() = 0;
  virtual bool GetState(int& state) = 0;
  virtual void SetEntryName(const String&) {}
  virtual void SetDeviceName(const String&) {}
  virtual void SetUserName(const String&) {}
  virtual void SetPassword(const String&) {}
  virtual void SetExtraText(const String&) {}

  ce::HWND GetWindow() const { return window_; }

  // The connection states the service documents: 0 to 18, 4096 to 4099 and 8192.
  static bool IsKnownRasState(int state);
  // The state a connection manager status stands for.
  static int MapConnMgrStatus(int status);
  // Hands a message of the dialer window to the listeners; true when it was one of the two.
  static bool Dispatch(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);

 private:
  static ce::LRESULT WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  ce::HWND window_ = nullptr;
};

// The process-wide registry of the dialer listeners; each one is called under the registry's
// lock, on the thread that pumps the dialer windows.
void AddDialerListener(ValueListener* listener);
void RemoveDialerListener(ValueListener* listener);
