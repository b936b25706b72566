/*
 * Opens and closes forms for the destination areas and settles who owns them: an opened form
 * belongs to the caller until Close deletes it.
 */
#include "destination/controller/DestinationForms.h"

#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"

namespace DestinationForms {

namespace {

SkinForm* Open(ISkinHost* host, const char* name, ScreenForm* form, const AreaRect& rect, SkinMessageHandler* handler) {
  // On failure the form is already deleted, so the caller must drop its pointer, and the handler
  // too when both are one object.
  if (host == nullptr || name == nullptr || !host->OpenForm(name, form, &rect, handler, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

}  // namespace

SkinForm* OpenForm(ISkinHost* host, const char* name, ScreenForm* form, const AreaRect& rect,
                   SkinMessageHandler* handler) {
  return Open(host, name, form, rect, handler);
}

SkinForm* OpenPlain(ISkinHost* host, const char* name, const AreaRect& rect, SkinMessageHandler* handler) {
  return Open(host, name, new ScreenForm(), rect, handler);
}

void Close(ISkinHost* host, const char* name, SkinForm* form) {
  if (form == nullptr) return;
  // The host lets go of the form before it is deleted.
  if (host != nullptr) host->CloseForm(name, 0);
  delete form;
}

}  // namespace DestinationForms
