// The texts a voice recognition returned and the user's pick among them. The destination
// controller fills the results before it shows its area 44, which this delegate builds as the
// result list screen; when the user confirms a result (action 10266) the controller reads the
// picked text and whether it was the "other" entry (skin text 20920), which asks to speak again.
//
// The picked text is kept as a copy: the controller reads it on the confirmation, which may come
// after the result list screen (and the list entries the text came from) is gone.
// User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "app/screen/AreaDelegate.h"
#include "foundation/String.h"

class ISkinHost;
class VoiceResultListScreen;

class VoiceInputController : public AreaDelegate {
 public:
  static constexpr const char* kFormName = "VoicInputResultScreen";
  // The result entry that means "none of these".
  static constexpr int kOtherText = 20920;
  // The list takes its rows by an 8-bit signed position.
  static constexpr int kMaxResults = 128;

  VoiceInputController() = default;
  ~VoiceInputController() override;
  VoiceInputController(const VoiceInputController&) = delete;
  VoiceInputController& operator=(const VoiceInputController&) = delete;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void Bind() override {}
  void Reset() override {}
  // The result list screen, opened in the rectangle; returned even when the host could not open
  // it, so that the area's destruction deletes it.
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  // Closes the result list form; the destination controller deletes it afterwards.
  void DestroyForm(int type, SkinForm* form) override;

  // The picked entry's text, or null while none is picked.
  const char* GetSelectedText() const { return hasSelected_ ? selected_.c_str() : nullptr; }
  void SetSelectedText(const char* text);
  // Whether the picked text is the skin's "other" entry; false without a pick or without the
  // skin text.
  void UpdateOtherSelected();
  bool IsOtherSelected() const { return otherSelected_; }
  void SetOtherSelected(bool on) { otherSelected_ = on; }
  // The recognised texts in the recogniser's order.
  std::vector<String>& GetResults() { return results_; }
  VoiceResultListScreen* GetForm() const { return form_; }
  // The tour plan's mode, as the destination controller last told it.
  void SetTourMode(int mode) { tourMode_ = mode; }
  int GetTourMode() const { return tourMode_; }

 private:
  std::string selected_;
  bool hasSelected_ = false;
  bool otherSelected_ = false;
  std::vector<String> results_;
  VoiceResultListScreen* form_ = nullptr;
  ISkinHost* host_ = nullptr;
  int tourMode_ = 0;
};
