/*
 * Keeps the cellular core library loaded from construction to destruction; Dial fails at once and
 * reports error 0.
 */
#include "devices/connection/CellularDialer.h"

#include "platform/Device.h"

CellularDialer::CellularDialer() : module_(ce::LoadLibrary(u"\\Windows\\cellcore.dll")) {}

CellularDialer::~CellularDialer() {
  if (module_ != nullptr) ce::FreeLibrary(module_);
}

bool CellularDialer::Dial(ce::DWORD& error) {
  error = 0;
  return false;
}
