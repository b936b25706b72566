// Opens and closes a keyboard's key-block forms through the skin host, inside the keyboard form.
#pragma once

#include "destination/keyboard/KeyboardInterfaces.h"

class ISkinHost;

class KeyboardFormOpener : public IFormOpener {
 public:
  void SetSkinHost(ISkinHost* host) { skinHost_ = host; }
  // False without a skin host.
  bool OpenForm(const char* name, SkinForm* form, SkinMessageHandler* handler, ElementFactory* factory,
                SkinElement* parent, bool show) override;
  bool CloseForm(const char* name, bool repaint) override;

 private:
  ISkinHost* skinHost_ = nullptr;
};
