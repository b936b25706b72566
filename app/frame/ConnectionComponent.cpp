/*
 * Passes the modem and status table of the application core to the connection settings, and
 * forwards skin texts to them between Create and Destroy.
 */
#include "app/frame/ConnectionComponent.h"

#include "app/frame/AppCore.h"
#include "foundation/AppServices.h"
#include "foundation/CommSettings.h"

bool ConnectionComponent::Create(AppCore& core) {
  AppServices* services = AppServices::Get();
  ConnectionSettings* settings = services ? services->GetConnectionSettings() : nullptr;
  // The downcast is unchecked, so the object the services hand out must really be a CommSettings.
  settings_ = static_cast<CommSettings*>(settings);
  if (!settings_) return true;
  // Modem and status table are set before Initialise runs; the table is null without a navigation
  // component.
  settings_->SetModem(core.GetModem());
  NavigationComponent* navigation = core.GetNavigation();
  settings_->SetStatusTable(navigation ? navigation->GetStatusTable() : nullptr);
  settings_->Initialise();
  return true;
}

void ConnectionComponent::Destroy(AppCore&) {
  if (settings_) settings_->Release();
  // Once the pointer is null, a late text call or a second Destroy does nothing.
  settings_ = nullptr;
}

bool ConnectionComponent::Start(AppCore&) { return true; }

void ConnectionComponent::SetConnectionText1(const String& text) {
  if (settings_) settings_->SetConnectionText1(text);
}

void ConnectionComponent::SetConnectionText2(const String& text) {
  if (settings_) settings_->SetConnectionText2(text);
}

void ConnectionComponent::SetConnectionText3(const String& text) {
  if (settings_) settings_->SetConnectionText3(text);
}
