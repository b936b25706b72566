// The small screens of voice input and the question before a destination from a search service is
// taken. Each shows skin texts the destination controller chose when it created the screen for
// its area; an element the form lacks, or a text the skin lacks, is skipped. User-interface
// thread.
#pragma once

#include "app/screen/ScreenForm.h"

// "VoicInputScreen" (area 43): what to say (title and information by the workflow state) and
// whether the recogniser is still loading or listens; the icons keep the skin's state until the
// recogniser is ready.
class VoiceInfoScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "VoicInputScreen";

  VoiceInfoScreen() = default;
  // The texts of states 108 (city), 109 (street) and 110 (house number); other states keep the
  // form's own.
  void SetTextsForState(int state);
  int GetTitleTextId() const { return titleTextId_; }
  int GetInfoTextId() const { return infoTextId_; }
  void OnLoad() override;
  // The recogniser listens: the loading icon goes, the speak icon shows.
  void ShowSpeakIcon();

 private:
  int titleTextId_ = -1;
  int infoTextId_ = -1;
};

// "VoiceInputErrorScreen" (area 45): the error text.
class VoiceErrorScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "VoiceInputErrorScreen";
  // The texts when the recogniser reports state 1, and in any other state.
  static constexpr int kStateOneText = 3007;
  static constexpr int kOtherStateText = 3012;

  VoiceErrorScreen() = default;
  void SetErrorTextId(int text) { errorTextId_ = text; }
  int GetErrorTextId() const { return errorTextId_; }
  void OnLoad() override;

 private:
  int errorTextId_ = -1;
};

// "ConfirmOffboardArea" (area 34): the question before the destination is taken, worded by
// whether a search service produced it.
class OffboardConfirmScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "ConfirmOffboardArea";
  static constexpr int kFromServiceText = 62000;
  static constexpr int kWithoutServiceText = 62001;

  OffboardConfirmScreen() = default;
  void SetDestinationFromService(bool on) { destinationFromService_ = on; }
  bool IsDestinationFromService() const { return destinationFromService_; }
  void OnLoad() override;

 private:
  bool destinationFromService_ = false;
};
