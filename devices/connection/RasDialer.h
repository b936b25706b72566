// The dialer of the remote access service: dials a phone-book entry with the events posted to its
// window, hangs up, and finds a connection that another program made.
#pragma once

#include "devices/connection/BearerDialer.h"
#include "foundation/String.h"
#include "platform/RasConnections.h"

class RasDialer : public BearerDialer {
 public:
  // Room for ten connection records when looking for an active connection.
  static constexpr int kMaxConnections = 10;

  RasDialer(const String& extraText, const String& deviceName, const String& userName, const String& password,
            const String& domain, const String& entryName);
  ~RasDialer() override;

  bool Dial(ce::DWORD& error) override;
  bool HangUp() override;
  bool FindActiveConnection() override;
  bool GetState(int& state) override;
  void SetEntryName(const String& text) override { entryName_ = text; }
  void SetDeviceName(const String& text) override { deviceName_ = text; }
  void SetUserName(const String& text) override { userName_ = text; }
  void SetPassword(const String& text) override { password_ = text; }
  void SetExtraText(const String& text) override { extraText_ = text; }

  // Lets go of an adopted connection without ending it.
  void ForgetConnection() { connection_ = 0; }
  ce::HRASCONN GetConnection() const { return connection_; }
  bool IsDialled() const { return dialled_ != 0; }

 private:
  ce::HRASCONN connection_ = 0;
  std::uint8_t dialled_ = 0;
  String extraText_;
  String deviceName_;
  String userName_;
  String password_;
  String domain_;
  String entryName_;
};
