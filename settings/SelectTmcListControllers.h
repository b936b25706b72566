// The controllers of the RDS-TMC receiver's list screens: each opens its form with the stored
// setting selected. The port controller also commits the chosen port (the settings unit's action
// 10182, after which the TMC service reopens the receiver); the mode list stores nothing, the main
// RDS-TMC screen's mode drop-down being the one writer of the mode.
#pragma once

#include <optional>
#include <string>

#include "app/screen/AreaDelegate.h"

class ISkinHost;
class SettingsAccess;
class TmcChoiceListView;

class TmcChoiceListController : public AreaDelegate {
 public:
  ~TmcChoiceListController() override;

  void SetSkinHost(ISkinHost* host) { host_ = host; }

  void Bind() override {}
  void Reset() override {}
  // Null when the form cannot be opened (it is kept until DestroyForm all the same).
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  TmcChoiceListView* GetForm() const { return form_; }

 protected:
  TmcChoiceListController(SettingsAccess* settings, const char* formName, const char16_t* setting,
                          const char16_t* fallback);
  virtual TmcChoiceListView* MakeForm() = 0;
  std::u16string StoredValue() const;

  SettingsAccess* settings_;
  const char16_t* setting_;

 private:
  const char* formName_;
  const char16_t* fallback_;
  ISkinHost* host_ = nullptr;
  TmcChoiceListView* form_ = nullptr;
};

class SelectTmcPortViewController : public TmcChoiceListController {
 public:
  static constexpr int kArea = 45;
  explicit SelectTmcPortViewController(SettingsAccess* settings);
  // Writes the selected port when there is one and it differs from the stored one.
  void CommitPort();

 protected:
  TmcChoiceListView* MakeForm() override;
};

class SelectTmcRdsModeViewController : public TmcChoiceListController {
 public:
  static constexpr int kArea = 46;
  explicit SelectTmcRdsModeViewController(SettingsAccess* settings);

 protected:
  TmcChoiceListView* MakeForm() override;
};
