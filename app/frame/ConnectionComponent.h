// The connection component held inside the application core: it wires the connection settings of
// the application services to the phone modem and the navigation component's status table.
#pragma once

#include "app/frame/AppComponents.h"

class CommSettings;
class String;

class ConnectionComponent : public IAppComponent {
 public:
  // Without connection settings: nothing, and true.
  bool Create(AppCore& core) override;
  void Destroy(AppCore& core) override;
  bool Start(AppCore& core) override;

  // Hand a skin text to the connection settings' first, second or third text operation; nothing
  // without connection settings.
  void SetConnectionText1(const String& text);
  void SetConnectionText2(const String& text);
  void SetConnectionText3(const String& text);
  // The connection settings of the application services; null without them (or before Create).
  CommSettings* GetSettings() const { return settings_; }

 private:
  CommSettings* settings_ = nullptr;
};
