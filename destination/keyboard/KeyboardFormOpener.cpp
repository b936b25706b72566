/*
 * Hands opening and closing of key-block forms on to the skin host, turning the flags into 1 or 0,
 * and gives false while no host is set.
 */
#include "destination/keyboard/KeyboardFormOpener.h"

#include "app/screen/ISkinHost.h"

bool KeyboardFormOpener::OpenForm(const char* name, SkinForm* form, SkinMessageHandler* handler,
                                  ElementFactory* factory, SkinElement* parent, bool show) {
  return skinHost_ && skinHost_->OpenForm(name, form, nullptr, handler, factory, parent, show ? 1 : 0);
}

bool KeyboardFormOpener::CloseForm(const char* name, bool repaint) {
  return skinHost_ && skinHost_->CloseForm(name, repaint ? 1 : 0);
}
