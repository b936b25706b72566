/*
 * Sends single bytes to a device port to switch an output. The enabled flag holds back only the on
 * byte, so a disabled switch can still be turned off.
 */
#include "app/frame/BtuComponent.h"


BtuComponent::BtuComponent() : port_("BTU", kPortNumber) {}

BtuComponent::~BtuComponent() {
  if (port_.IsOpen()) port_.Close();
}

int BtuComponent::On() { return enabled_ != 0 ? WriteByte(1) : 0; }

int BtuComponent::Off() { return WriteByte(0); }

int BtuComponent::Open() { return port_.Open(); }

void BtuComponent::Close() {
  Off();
  port_.Close();
}

int BtuComponent::WriteByte(std::uint8_t value) {
  std::uint32_t written = 0;
  return port_.Write(&value, 1, written);
}
