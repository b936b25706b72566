// The values the start-screen shell edits and hands on to the navigator: the interface language
// (an index of the language table, 0 none), the time zone (a number of the skin's zone list, -1
// none), the restart flag (a language or zone was changed: every screen request shows the reboot
// screen) and the map file chosen for the navigator (null none; the text belongs to the map list).
// The shell keeps the first two in its own settings ("VidirOzirur", section CommonSettings).
#pragma once

class SettingsStore;

class ShellSettings {
 public:
  static constexpr int kNoTimeZone = -1;

  // `LangID` (default 0) and `TimeZone` (default -1) from the store; nothing without one.
  void Load(SettingsStore* store);
  // `LangID` only when it is not 0, `TimeZone` always.
  void Save(SettingsStore* store) const;

  int GetLangId() const { return langId_; }
  void SetLangId(int index) { langId_ = index; }
  int GetTimeZone() const { return timeZone_; }
  void SetTimeZone(int zone) { timeZone_ = zone; }
  bool IsRestartPending() const { return restart_; }
  void SetRestartPending(bool pending) { restart_ = pending; }
  const char* GetCurrentPsf() const { return currentPsf_; }
  void SetCurrentPsf(const char* path) { currentPsf_ = path; }

 private:
  int langId_ = 0;
  int timeZone_ = kNoTimeZone;
  bool restart_ = false;
  const char* currentPsf_ = nullptr;
};
