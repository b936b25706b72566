// A form of radio buttons whose enabled state the area keeps: every element's enabled flag is
// read when the form is built and applied again each time it is opened, so a button disabled
// while the form is closed comes back disabled. Elements of the class "RadioButton" (exact case)
// are remembered, so that the area can select them by element id. The area is the element
// factory of its form.
#pragma once

#include <map>
#include <string>

#include "app/screen/AreaDelegate.h"
#include "skin/SkinElementFactory.h"

class ISkinHost;
class SkinElement;
class SkinForm;
class SkinMessageHandler;

class RadioButtonArea : public AreaDelegate, public SkinElementFactory {
 public:
  RadioButtonArea() = default;
  RadioButtonArea(const RadioButtonArea&) = delete;
  RadioButtonArea& operator=(const RadioButtonArea&) = delete;
  ~RadioButtonArea() override = default;

  void Configure(ISkinHost* host, const char* formName, SkinMessageHandler* handler, SkinForm* defaultController,
                 ElementFactory* factory);

  // The factory passed when opening becomes the area itself.
  void Bind() override;
  // Disables every button, forgets the flags and the radio buttons and the configuration.
  void Reset() override;
  // A new screen form opened in the rectangle, with the enabled flags of its elements read;
  // null when the host cannot open it.
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  virtual void EnableAllButtons();
  virtual void DisableAllButtons();
  virtual void EnableButton(int id);
  virtual void DisableButton(int id);
  // Opens the form with the controller (null: the default one), then applies the stored flags.
  virtual bool OpenForm(const AreaRect* rect, SkinForm* controller);
  virtual void CloseForm();
  // Selects the remembered radio button of that id, else focuses the element of that id.
  virtual bool SelectButton(int id);

  SkinElement* CreateElement(SkinNode* node) override;

  // The root container of the created form, or null.
  SkinElement* GetFormContainer();
  const std::string& GetFormName() const { return formName_; }
  void SetFormName(const char* name) { formName_ = name ? name : ""; }
  ISkinHost* GetHost() const { return host_; }
  SkinForm* GetForm() const { return form_; }
  // The stored flag of the element; false for an element without one.
  bool IsButtonEnabled(int id) const;
  bool HasButton(int id) const { return enabled_.count(id) != 0; }
  bool IsRadioButton(int id) const { return radios_.count(id) != 0; }

 protected:
  // The element before the area records it; the toolkit's factory by default.
  virtual SkinElement* CreateToolkitElement(SkinNode* node) { return SkinElementFactory::CreateElement(node); }

  std::map<int, bool> enabled_;
  std::string formName_;
  std::map<int, SkinElement*> radios_;
  ISkinHost* host_ = nullptr;
  ElementFactory* factory_ = nullptr;
  SkinMessageHandler* handler_ = nullptr;
  SkinForm* defaultController_ = nullptr;
  SkinForm* form_ = nullptr;
};
