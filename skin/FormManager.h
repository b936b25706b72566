// Builds the forms of a loaded skin into live element trees through an element factory, reuses a
// form that is built already, takes forms down again and gives the focus to the element chosen
// for it; it also carries the loading of skin files into frames (its file loader, and with it the
// constants and token texts, lives as long as the manager).
#pragma once

#include "skin/SkinFileLoader.h"
#include "skin/SkinRect.h"

class SkinContainer;
class SkinElement;
class SkinElementFactory;
class SkinForm;
class SkinFormNode;
class SkinFrameImpl;
class SkinMessageHandler;
class SkinNode;

class FormManager {
 public:
  // Binding codes handed to forms and roots.
  static constexpr int kNewRoot = 1, kReusedRoot = 2, kRootDestroyed = 3, kRebound = 4;

  // Resolves the name without a frame folder, keeps the folder of the result as the frame's,
  // loads plain (0) or compressed (1) text. False when the file (or the skin) failed.
  bool LoadSkinFile(const char* name, SkinFrameImpl* frame, int mode);

  // Builds (or reuses) the form into the parent; true when every element could be made. A given
  // rectangle applies when the form has no coordinates of its own and receives the one in use.
  bool BuildForm(const char* name, SkinElementFactory* factory, SkinForm* form, SkinMessageHandler* handler,
                 SkinFrameImpl* frame, SkinElement* parent, bool repaint, bool focus, SkinRect* rect);
  // The form's root (built or reused); null when the form cannot be made.
  SkinElement* CreateFormElements(const char* name, SkinElementFactory* factory, SkinForm* form,
                                  SkinFrameImpl* frame, SkinNode* referencing, SkinRect* rect, bool& reused,
                                  bool& complete);
  // False when a child could not be made (it is skipped; the others are made).
  bool CreateChildren(SkinFormNode* node, SkinElementFactory* factory, SkinFrameImpl* frame);
  // True when the form exists (built or not); a built one is taken down and deleted.
  bool DestroyForm(const char* name, SkinFrameImpl* frame, bool repaint);
  void UnbindForms(SkinElement* element, SkinFrameImpl* frame);
  void SetInitialFocus(SkinElement* element);

  SkinFileLoader& GetLoader() { return loader_; }

 private:
  bool FocusFirstAsked(SkinElement* element);

  SkinFileLoader loader_;
};
