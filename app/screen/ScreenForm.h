// The base of the navigation program's skin forms: a form that can carry texts for its elements.
// The texts are put into the elements when the form is shown and forgotten when it is hidden; a
// text added while the form is shown is kept for its next showing. Each text is applied once.
//
// The form is shown when its elements are built and loaded (the element's loaded notice runs the
// form's load step) and hidden when its root goes (the form is unbound from it).
#pragma once

#include <utility>
#include <vector>

#include "skin/SkinForm.h"

class ScreenForm : public SkinForm {
 public:
  ScreenForm() = default;
  ~ScreenForm() override = default;

  // The text is not copied; it must live until the form is shown.
  void AddElementText(int elementId, const char* text);
  int GetElementTextCount() const { return static_cast<int>(texts_.size()); }
  // The last text added for the element; null when none was.
  const char* GetElementText(int elementId) const;

  bool OnElementLoaded() override {
    Load();
    return true;
  }
  void OnDetached(int flag) override {
    Unload();
    SkinForm::OnDetached(flag);
  }
  // Applies the element texts.
  void OnLoad() override { OnShow(); }
  // Forgets the element texts applied.
  void OnUnload() override { OnHide(); }
  // The number of texts offered; an element the form lacks, or a null text, is skipped.
  virtual int OnShow();
  virtual void OnHide();
  // Derived forms store their settings here when they are closed.
  virtual void OnStore() {}

 private:
  std::vector<std::pair<int, const char*>> texts_;
  // The texts applied at the last showing (the first ones of the list).
  std::size_t applied_ = 0;
};
