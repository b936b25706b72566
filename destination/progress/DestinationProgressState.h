// What the destination progress form shows: the phase of the request under way (1, 2 or 3, 0
// before one), whether it calculates yet (the mode: 0 connecting, 1 calculating) and the skin
// texts of the title and the status label that follow from both. The destination controller owns
// one for its whole life and moves it; an attached form takes every change at once.
#pragma once

#include <cstdint>

class DestinationProgressForm;

class DestinationProgressState {
 public:
  static constexpr std::int32_t kTitleDefault = 30033;
  static constexpr std::int32_t kTitlePhase2 = 30051;
  static constexpr std::int32_t kTitlePhase3 = 30004;
  static constexpr std::int32_t kLabelConnecting = 10034;
  static constexpr std::int32_t kLabelCalculating = 10035;
  static constexpr std::int32_t kLabelPhase2 = 10036;
  static constexpr std::int32_t kLabelPhase3 = 10033;

  virtual ~DestinationProgressState() = default;

  void SetPhase(std::int32_t phase);
  void SetMode(std::int32_t mode);
  // The label by mode and phase, then the attached form's texts.
  void Update();

  std::int32_t GetPhase() const { return phase_; }
  std::int32_t GetMode() const { return mode_; }
  std::int32_t GetTitleTextId() const { return titleTextId_; }
  std::int32_t GetLabelTextId() const { return labelTextId_; }
  // Not owned; null while no form shows the state.
  void SetForm(DestinationProgressForm* form) { form_ = form; }
  DestinationProgressForm* GetForm() const { return form_; }

 private:
  std::int32_t phase_ = 0;
  std::int32_t mode_ = 0;
  std::int32_t titleTextId_ = kTitleDefault;
  std::int32_t labelTextId_ = kLabelConnecting;
  DestinationProgressForm* form_ = nullptr;
};
