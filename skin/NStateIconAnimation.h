// An animated icon ("nstateiconanimation"): a timer steps an n-state icon from its first state up
// to (not including) its last state and starts over. Showing the element starts the animation and
// hiding it stops it; "showonstarting" and "hideonstopping" let starting show and stopping hide.
// "cyclicruns" 0 (or any value whose low 8 bits are 0, or a negative one) runs without end; a
// positive value c otherwise runs c cycles and then stops on the cycle's last state.
#pragma once

#include "foundation/Timer.h"
#include "skin/NStateIcon.h"

class NStateIconAnimation : public NStateIcon {
 public:
  static constexpr int kKind = 38;
  static constexpr int kDefaultInterval = 250;

  explicit NStateIconAnimation(SkinNode* node);
  ~NStateIconAnimation() override;

  void Destroy() override;
  // Show starts the animation and Hide stops it.
  void Show(bool redraw) override;
  void Hide(bool redraw) override;

  virtual void Start();
  virtual void Stop();
  bool IsRunning() const { return running_; }
  int GetFirstState() const { return firstState_; }
  int GetLastState() const { return lastState_; }
  int GetInterval() const { return timer_.GetInterval(); }

  // One step of the timer.
  void OnTick();

 private:
  class StepTimer : public Timer {
   public:
    StepTimer(NStateIconAnimation* owner, int interval) : Timer(interval, true), owner_(owner) {}
    void OnTimer() override { owner_->OnTick(); }

   private:
    NStateIconAnimation* owner_;
  };

  void StopTimer();

  StepTimer timer_;
  bool timerAdded_ = false;
  bool running_ = false;
  bool showOnStarting_ = false;
  bool hideOnStopping_ = false;
  int firstState_ = 0;
  int lastState_ = 0;
  int cyclicRuns_ = 0;
  int runCount_ = 0;
  // Starting may show the element and showing starts the animation (likewise stopping and
  // hiding): these keep each pair to one run per request.
  bool starting_ = false;
  bool stopping_ = false;
};
