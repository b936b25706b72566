// An element whose content scrolls: the vertical and horizontal scroll state, the scroll bars
// attached to it, and the keys and hot keys that scroll it. Key presses become scroll messages
// that the concrete class (container, text, list) carries out in OnScroll.
#pragma once

#include <vector>

#include "skin/SkinElement.h"

class ScrollMessage;
class ScrollableElement;

// What a scroll bar takes from the element it scrolls: the scroll state of its direction, and
// word that the element is going, so that the bar never reaches it afterwards.
class ScrollStateReceiver {
 public:
  virtual ~ScrollStateReceiver() = default;
  virtual void SetScrollState(int total, int position, int page, int line, int focusPosition) = 0;
  virtual void OnOwnerGone(ScrollableElement*) {}
};

class ScrollableElement : public SkinElement {
 public:
  ScrollableElement();
  // Reads the scroll keys and units of the node.
  explicit ScrollableElement(SkinNode* node);
  ~ScrollableElement() override;

  // A bar that adds its size to the owner's takes that room from the element while shown.
  virtual void OnScrollBarShown(SkinElement* bar);
  virtual void OnScrollBarHidden(SkinElement* bar);
  // Carries out a scroll request; the base consumes nothing.
  virtual bool OnScroll(ScrollMessage* message);
  // A step other than the units for the kind of scroll; false: use the units.
  virtual bool GetVerticalStep(int kind, int& step);
  virtual bool GetHorizontalStep(int kind, int& step);

  void Disable(bool redraw) override;
  void Enable(bool redraw) override;
  void Hide(bool redraw) override;
  void Show(bool redraw) override;
  SkinRect GetExtentRect() override;
  bool OnHotKey(int id) override;
  bool OnKey(int key, bool down, int flag) override;
  void OnResized(const SkinRect& oldRect) override;

  // Store total, page and position and hand all five values to the bars of that direction.
  void SetVerticalScroll(int total, int position, int page, int line, int focusPosition);
  void SetHorizontalScroll(int total, int position, int page, int line, int focusPosition);

  bool ScrollUp();
  bool ScrollDown();
  bool ScrollLeft();
  bool ScrollRight();

  // Scroll bars attach and detach themselves.
  void AddVerticalBar(SkinElement* bar);
  void AddHorizontalBar(SkinElement* bar);
  void RemoveBar(SkinElement* bar);
  // A bar that must hear when this element goes registers here and unregisters before it goes
  // itself; only these are told (the bar lists may hold elements that are already gone).
  void AddOwnerWatcher(ScrollStateReceiver* watcher);
  void RemoveOwnerWatcher(ScrollStateReceiver* watcher);
  const std::vector<SkinElement*>& GetVerticalBars() const { return verticalBars_; }
  const std::vector<SkinElement*>& GetHorizontalBars() const { return horizontalBars_; }

  struct ScrollState {
    int total = 0;
    int page = 0;
    int position = 0;
  };
  ScrollState& Vertical() { return vertical_; }
  ScrollState& Horizontal() { return horizontal_; }

  int GetKeyUp() const { return keyUp_; }
  int GetKeyDown() const { return keyDown_; }
  int GetKeyLeft() const { return keyLeft_; }
  int GetKeyRight() const { return keyRight_; }
  int GetKeyFocusNext() const { return keyFocusNext_; }
  int GetHotKeyUp() const { return hotKeyUp_; }
  int GetHotKeyDown() const { return hotKeyDown_; }
  int GetHotKeyLeft() const { return hotKeyLeft_; }
  int GetHotKeyRight() const { return hotKeyRight_; }
  int GetVerticalUnits() const { return vScrollUnits_; }
  int GetHorizontalUnits() const { return hScrollUnits_; }

 protected:
  ScrollState vertical_;
  ScrollState horizontal_;
  int keyUp_ = 0, keyDown_ = 0, keyFocusNext_ = 0, hotKeyUp_ = 0, hotKeyDown_ = 0;
  int keyLeft_ = 0, keyRight_ = 0, hotKeyLeft_ = 0, hotKeyRight_ = 0;
  std::vector<SkinElement*> verticalBars_;
  std::vector<SkinElement*> horizontalBars_;
  std::vector<ScrollStateReceiver*> ownerWatchers_;
  int vScrollUnits_ = 1;
  int hScrollUnits_ = 1;

 private:
  void ReadScrollProperties();
  bool ScrollTo(int position, int direction);
  // The step of a key scroll: the class's own, else the units.
  int KeyStep(bool vertical);
  // The bars, vertical ones first.
  std::vector<SkinElement*> AllBars() const;
};
