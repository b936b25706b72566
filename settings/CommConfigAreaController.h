// The connection screen's controller (area 16 of the settings unit): it lists the phone module's
// dial-up and GPRS entries and reads the switches from the connection settings when the screen
// opens, and writes the choices back when it closes. It keeps nothing itself beyond the open
// screen: the connection settings decide where the values live. When the entries cannot be
// listed it makes no form and remembers that (`IsFailed`), so that the settings unit shows and
// later closes its error screen instead. User-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/screen/AreaDelegate.h"
#include "foundation/String.h"

class CommConfigArea;
class CommSettings;
class ISkinHost;

class CommConfigAreaController : public AreaDelegate {
 public:
  static constexpr int kArea = 16;

  CommConfigAreaController() = default;
  ~CommConfigAreaController() override;
  CommConfigAreaController(const CommConfigAreaController&) = delete;
  CommConfigAreaController& operator=(const CommConfigAreaController&) = delete;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetConnectionSettings(CommSettings* settings) { connection_ = settings; }
  // The device's platform id as the screen sees it (default: the device's own).
  void SetPlatformId(int id) { platformId_ = id; }
  int GetPlatformId() const;

  // AreaDelegate.
  void Bind() override {}
  void Reset() override {}
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // Lists the entries and reads the switches; false without connection settings or when the
  // entries cannot be listed.
  bool Load();
  // Writes the chosen entries and the switches, then forgets the entries.
  void Store();

  // ---- What the form reads and writes.
  const std::vector<String>& GetDialUpNames() const { return dialUpNames_; }
  const std::vector<String>& GetGprsNames() const { return gprsNames_; }
  int GetDialUpIndex() const { return dialUpIndex_; }
  int GetGprsIndex() const { return gprsIndex_; }
  bool GetAutoConfig() const { return autoConfig_; }
  void SetAutoConfig(bool on) { autoConfig_ = on; }
  bool GetUseGprs() const { return useGprs_; }
  void SetUseGprs(bool on) { useGprs_ = on; }
  bool GetGprsAlwaysOn() const { return gprsAlwaysOn_; }
  void SetGprsAlwaysOn(bool on) { gprsAlwaysOn_ = on; }
  // A skin text, null when the skin has none or it is empty.
  const char* SkinText(int number) const;

  bool IsFailed() const { return failed_; }
  CommConfigArea* GetForm() const { return form_; }

 private:
  void ForgetNames();

  CommConfigArea* form_ = nullptr;
  int dialUpIndex_ = 0;
  int gprsIndex_ = 0;
  bool autoConfig_ = true;
  bool failed_ = false;
  bool gprsAlwaysOn_ = false;
  bool useGprs_ = true;
  ISkinHost* host_ = nullptr;
  CommSettings* connection_ = nullptr;
  int platformId_ = -1;
  std::vector<String> dialUpNames_;
  std::vector<String> gprsNames_;
};
